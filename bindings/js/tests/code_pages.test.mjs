// The code pages against iconv, which the tool encodes names with: every
// byte a page defines, and only those, is what its character encodes to.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { VornCrypt, ENCODINGS } from "./support.mjs";
import { pageBytes } from "./page_bytes.mjs";

const library = await VornCrypt.load();

// iconv's character for each byte 0x80..0xFF of the page, "" for a byte it
// leaves undefined: one byte a line, and -c drops what it cannot read.
function iconvPage(encoding) {
    const input = Buffer.from(Array.from({ length: 128 }, (_, i) => [0x80 + i, 0x0a]).flat());
    const run = spawnSync("iconv", ["-c", "-f", encoding, "-t", "UTF-8"], { input });
    assert.equal(run.error, undefined, `iconv: ${run.error}`);
    const lines = run.stdout.toString("utf8").split("\n").slice(0, 128);
    assert.equal(lines.length, 128, `${encoding}: ${run.stderr}`);
    return lines;
}

const codePages = ENCODINGS.filter((encoding) => encoding !== "utf-8");

// Every character iconv gives a byte in some page, and the characters the
// web's decoders give bytes that iconv leaves undefined.
function candidates(pages) {
    const characters = new Set();
    for (let code = 0x80; code < 0xa0; code++) characters.add(String.fromCharCode(code));
    for (const lines of Object.values(pages)) for (const character of lines) if (character) characters.add(character);
    for (const encoding of codePages) {
        const decoder = new TextDecoder(encoding);
        for (let byte = 0x80; byte < 0x100; byte++) characters.add(decoder.decode(Uint8Array.of(byte)));
    }
    return [...characters];
}

test("the code pages are the ones listed, with UTF-8 first", () => {
    assert.equal(ENCODINGS[0], "utf-8");
    for (const encoding of ["windows-1252", "iso-8859-1", "windows-1250", "iso-8859-15", "koi8-r"]) {
        assert.ok(ENCODINGS.includes(encoding), encoding);
    }
    assert.ok(!ENCODINGS.includes("shift_jis"));
});

test("each code page gives its characters the bytes iconv gives them, and refuses the rest", () => {
    const pages = Object.fromEntries(codePages.map((encoding) => [encoding, iconvPage(encoding)]));
    const found = pageBytes(library, codePages, candidates(pages));
    for (const encoding of codePages) {
        const expected = {};
        pages[encoding].forEach((character, i) => {
            if (character) expected[character] = 0x80 + i;
        });
        assert.deepEqual(found[encoding], expected, encoding);
    }
});

test("no code page gives a byte to U+0000 but 0x00, which is refused", () => {
    for (const encoding of codePages) {
        assert.throws(() => library.calcUserCrc("A\0", { encoding }),
            { name: "RangeError", message: /must not hold a zero character/ }, encoding);
    }
});
