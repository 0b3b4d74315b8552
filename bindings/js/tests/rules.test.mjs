// The rules every binding and the tool share, from the lines of the known
// answers: pair text, grouped keys, names that are refused, and names
// that are issued with a warning. Then public keys as hex text, and the
// errors of malformed options, each naming its cause.
import { test } from "node:test";
import assert from "node:assert/strict";
import { VornCrypt, knownAnswers, ruleLines, ruleName } from "./support.mjs";
import { drawing } from "./random_source.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const q = known.public_key;

// What issueKey told onWarning, and its key.
function issuedWithWarnings(name, options = {}) {
    const warnings = [];
    const key = library.issueKey(known.private_key, name, { ...options, onWarning: (w) => warnings.push(w) });
    return { key, warnings };
}

test("pair text is 132 digits, s then r, and reads back as its pair", () => {
    for (const [r, s, text] of ruleLines("pair_text")) {
        const pair = { r: BigInt("0x" + r), s: BigInt("0x" + s) };
        assert.equal(library.pairText(pair), text);
        assert.deepEqual(library.assembleKeys(text), pair);
    }
});

test("issued keys are grouped as the known answers group them", () => {
    const [name] = ruleLines("value_name").map(ruleName);
    assert.equal(library.calcUserCrc(name), known.value);
    for (const [group, text] of ruleLines("grouped_text")) {
        // The known one-time number, drawn as the random source's bytes.
        const key = drawing([known.one_time], () => library.issueKey(known.private_key, name, { group: Number(group) }));
        assert.equal(key, text, `group ${group}`);
        assert.equal(library.checkKey(q, name, key), true);
    }
});

test("names that cook to nothing are refused, in every encoding", () => {
    for (const name of ruleLines("empty_name").map(ruleName)) {
        for (const encoding of ["utf-8", "windows-1252"]) {
            assert.throws(() => library.issueKey(known.private_key, name, { encoding }),
                { name: "RangeError", message: /the name is empty once its spaces are dropped/ });
        }
        assert.throws(() => library.issueKey(known.private_key, new TextEncoder().encode(name)), RangeError);
    }
});

test("names that are no valid Unicode are refused, and no key checks for them", () => {
    for (const name of ruleLines("invalid_name").map(ruleName)) {
        for (const encoding of ["utf-8", "windows-1252"]) {
            assert.throws(() => library.issueKey(known.private_key, name, { encoding }),
                { name: "RangeError", message: /name is not valid Unicode: a lone surrogate U\+D[89A-F]/ });
            assert.throws(() => library.calcUserCrc(name, { encoding }), RangeError);
        }
        // TextEncoder would have read the name as its U+FFFD form.
        const replaced = name.replace(/[\ud800-\udfff]/gu, "\ufffd");
        const key = library.issueKey(known.private_key, replaced);
        assert.equal(library.checkKey(q, replaced, key), true);
        assert.equal(library.checkKey(q, name, key), false);
    }
    // Key text is held to the same rule.
    assert.throws(() => library.cookKey("10\ud800"), { name: "RangeError", message: /key text is not valid Unicode/ });
    // A surrogate pair is one character, and valid.
    assert.doesNotThrow(() => library.issueKey(known.private_key, "\ud83d\ude00", { onWarning: assert.fail }));
});

test("names past the 79 bytes that count are issued with a warning; names within them without", () => {
    for (const name of ruleLines("long_name").map(ruleName)) {
        const { key, warnings } = issuedWithWarnings(name);
        assert.equal(warnings.length, 1, name);
        assert.match(warnings[0], /only the first 79 bytes of the cooked name count/);
        assert.equal(library.checkKey(q, name, key), true);
    }
    for (const name of ruleLines("full_name").map(ruleName)) {
        const { key, warnings } = issuedWithWarnings(name);
        assert.deepEqual(warnings, [], name);
        assert.equal(library.checkKey(q, name, key), true);
    }
    // Bytes count in the encoding the name is issued in: 40 'ä' are 80
    // bytes in UTF-8 and 40 in windows-1252.
    assert.equal(issuedWithWarnings("ä".repeat(40)).warnings.length, 1);
    assert.deepEqual(issuedWithWarnings("ä".repeat(40), { encoding: "windows-1252" }).warnings, []);
});

test("the warning goes to console.warn when no onWarning is given", (t) => {
    const warned = t.mock.method(console, "warn", () => {});
    const [name] = ruleLines("long_name").map(ruleName);
    library.issueKey(known.private_key, name);
    assert.equal(warned.mock.callCount(), 1);
    assert.match(warned.mock.calls[0].arguments[0], /first 79 bytes/);
    const [full] = ruleLines("full_name").map(ruleName);
    library.issueKey(known.private_key, full);
    assert.equal(warned.mock.callCount(), 1);
});

test("public keys are taken as BigInt and as hex text", () => {
    const key = library.issueKey(known.private_key, "Ada");
    const pair = library.assembleKeys(key);
    const hex = q.toString(16);
    for (const text of [hex, hex.toUpperCase(), "000" + hex]) {
        assert.equal(library.checkKey(text, "Ada", key), true, text);
        assert.equal(library.verify(text, known.value, { r: known.r, s: known.s }), true, text);
        assert.equal(library.recover(text, pair), library.calcUserCrc("Ada"), text);
        const { message, shared } = library.encodeSecret(text, known.sender_one_time);
        assert.deepEqual({ message, shared }, { message: known.message, shared: known.shared });
    }
    for (const bad of ["", "0x" + hex, hex + " ", "g" + hex.slice(1), "1" + hex, "-" + hex]) {
        assert.equal(library.checkKey(bad, "Ada", key), false, bad);
        assert.equal(library.verify(bad, known.value, { r: known.r, s: known.s }), false, bad);
        assert.throws(() => library.recover(bad, pair),
            { name: "RangeError", message: /public key text must be a hex number/ });
        assert.throws(() => library.encodeSecret(bad, 1n), RangeError);
    }
    assert.throws(() => library.recover(5, pair),
        { name: "TypeError", message: /public key must be a BigInt or hex text, not number/ });
});

test("malformed options name their cause", () => {
    const calls = {
        calcUserCrc: (options) => library.calcUserCrc("Ada", options),
        cookText: (options) => library.cookText("Ada", options),
        checkKey: (options) => library.checkKey(q, "Ada", "10", options),
        issueKey: (options) => library.issueKey(known.private_key, "Ada", options),
    };
    for (const [name, call] of Object.entries(calls)) {
        for (const [options, message] of [[null, /options must be an object, not null/],
            ["utf-8", /options must be an object, not string/],
            [{ encodig: "windows-1252" }, /there is no option 'encodig'; the options are encoding/],
            [{ encoding: "shift_jis" },
                /'shift_jis' is not a single-byte code page: names are encoded as UTF-8 or in a single-byte code page/],
            [{ encoding: "no-such-page" }, /encoding 'no-such-page' is not known here/],
            [{ encoding: 1252 }, /encoding must be a string, not number/]]) {
            assert.throws(() => call(options), { message }, `${name}(${JSON.stringify(options)})`);
        }
        assert.doesNotThrow(() => call(undefined), name);
    }
    // Of a multi-byte page even its single-byte characters are refused.
    assert.throws(() => library.calcUserCrc("Ada", { encoding: "shift_jis" }), RangeError);
    assert.throws(() => library.calcUserCrc("日", { encoding: "shift_jis" }), { message: /not a single-byte code page/ });

    for (const [group, error] of [[0, /group must be at least 1, not 0/], [-3, /at least 1, not -3/],
        [2.5, /group must be a whole number, not 2.5/], [Infinity, /whole number, not Infinity/],
        ["4", /whole number, not string/], [null, /whole number, not null/]]) {
        assert.throws(() => library.issueKey(known.private_key, "Ada", { group }), { message: error }, String(group));
    }
    // A group longer than the key leaves it whole.
    assert.match(library.issueKey(known.private_key, "Ada", { group: 1e300 }), /^[0-9a-f]{132}$/);
    assert.throws(() => library.issueKey(known.private_key, "Ada", { onWarning: "log" }),
        { name: "TypeError", message: /onWarning must be a function, not string/ });
});
