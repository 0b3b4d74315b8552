// The key-checking page in headless Chromium, served from a loopback HTTP
// server: a public key, a name, an encoding and keys are given as support
// staff give them, and what the page says is read. Its four states are
// kept as screenshots beside the build.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { VornCrypt, knownAnswers, knownLines, launchChromium, nativeBin, packageFolder, run, serve, setting,
    tokenValueOf } from "./support.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const publicHex = known.public_key.toString(16);
const html = (path) => ({ type: "text/html; charset=utf-8", body: readFileSync(path) });

// A page of the browser at url, its errors collected, once its script has
// loaded the library.
async function openPage(browser, url, errors) {
    const page = await browser.newPage();
    await page.setViewport({ width: 760, height: 600 });
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    return page;
}

// Clears the field, then types text key by key, as a person would.
async function typeInto(page, selector, text) {
    await page.$eval(selector, (field) => {
        field.value = "";
    });
    await page.type(selector, text);
}

async function readout(page) {
    return page.evaluate(() => {
        const details = {};
        for (const term of document.querySelectorAll("#details dt")) {
            details[term.textContent] = term.nextElementSibling.textContent;
        }
        return {
            verdict: document.getElementById("verdict").textContent,
            kind: document.getElementById("verdict").className,
            publicKey: document.getElementById("public-key").value,
            source: document.getElementById("public-key-source").textContent,
            details,
            address: location.hash,
            token: document.getElementById("token-verdict").textContent,
            tokenKind: document.getElementById("token-verdict").className,
            tokenDetails: Object.fromEntries([...document.querySelectorAll("#token-details dt")]
                .map((term) => [term.textContent, term.nextElementSibling.textContent])),
        };
    });
}

async function screenshot(page, name) {
    await page.screenshot({ path: join(setting("VORNCRYPT_JS_ARTIFACTS"), `check-key-${name}.png`), fullPage: true });
}

test("the page says nothing until a name and a key are typed, then valid or invalid in plain words", async (t) => {
    const { origin, requests } = await serve(t, { "/check-key.html": html(join(packageFolder, "check-key.html")) });
    const browser = await launchChromium(t);
    const errors = [];

    // With no key in its address the page offers none of its own.
    const empty = await openPage(browser, `${origin}/check-key.html`, errors);
    let shown = await readout(empty);
    assert.deepEqual([shown.verdict, shown.kind, shown.publicKey, shown.details], ["", "", "", {}]);
    assert.match(shown.source, /Paste the key that vorncrypt pubkey prints/);
    await screenshot(empty, "empty");
    await typeInto(empty, "#name", "Ada");
    await typeInto(empty, "#key", "10");
    assert.match((await readout(empty)).verdict, /^Enter the vendor's public key/);

    const page = await openPage(browser, `${origin}/check-key.html#public=${publicHex}`, errors);
    shown = await readout(page);
    assert.equal(shown.publicKey, publicHex);
    assert.match(shown.source, /came from the page's address/);

    const name = "Jürgen Größ";
    await typeInto(page, "#name", name);
    shown = await readout(page);
    assert.equal(shown.verdict, "", "a name alone");
    assert.equal(shown.details["Name as compared"], "jürgengröß");
    assert.equal(shown.details.Checksum, library.calcUserCrc(name).toString(16).padStart(8, "0"));

    const key = library.issueKey(known.private_key, name);
    const dashed = key.replace(/(.{4})(?=.)/g, "$1-").toUpperCase();
    await typeInto(page, "#key", dashed);
    shown = await readout(page);
    assert.deepEqual([shown.verdict, shown.kind], ["Valid: this key was issued for this name.", "valid"]);
    assert.equal(shown.details["Key digits"], "132 (a key has 132)");
    // Plain words: the library's own terms stay out of what staff read.
    assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /cook/i);
    await screenshot(page, "valid");

    // Grouped by the package, with a line break where a mail client wraps.
    const grouped = library.issueKey(known.private_key, name, { group: 5 });
    await typeInto(page, "#key", grouped.slice(0, 60) + "\n" + grouped.slice(60));
    assert.equal((await readout(page)).kind, "valid");

    await typeInto(page, "#name", "Jurgen Gross");
    shown = await readout(page);
    assert.deepEqual([shown.verdict, shown.kind], ["Invalid: this key was not issued for this name.", "invalid"]);
    await typeInto(page, "#name", name);
    const tampered = dashed.slice(0, 20) + (dashed[20] === "A" ? "B" : "A") + dashed.slice(21);
    await typeInto(page, "#key", tampered);
    assert.equal((await readout(page)).kind, "invalid");
    await screenshot(page, "invalid");

    // A key issued for the name's windows-1252 bytes: invalid as UTF-8, and
    // the page says which encoding it is valid in.
    const latin = library.issueKey(known.private_key, name, { encoding: "windows-1252" });
    await typeInto(page, "#key", latin);
    shown = await readout(page);
    assert.equal(shown.kind, "invalid");
    assert.match(shown.verdict, /It is valid for the name in windows-1252: choose that encoding\./);
    await page.select("#encoding", "windows-1252");
    shown = await readout(page);
    assert.deepEqual([shown.verdict, shown.kind], ["Valid: this key was issued for this name.", "valid"]);
    assert.equal(shown.details["Its bytes"], "6a fc 72 67 65 6e 67 72 f6 df");
    await screenshot(page, "windows-1252");

    // Every code page of the package is offered, the common ones first.
    const offered = await page.$$eval("#encoding option", (options) => options.map((o) => o.value));
    assert.deepEqual(offered.slice(0, 3), ["utf-8", "windows-1252", "iso-8859-1"]);
    assert.ok(offered.includes("koi8-r") && offered.includes("windows-1250"));

    await typeInto(page, "#name", "€");
    await page.select("#encoding", "iso-8859-1");
    assert.equal((await readout(page)).verdict,
        "Invalid: '€' (U+20AC) has no byte in iso-8859-1, so no key was issued for this name in it.");
    await typeInto(page, "#name", "   ");
    assert.equal((await readout(page)).verdict, "", "spaces alone are no name typed");
    await typeInto(page, "#name", " x ");
    await page.select("#encoding", "utf-8");
    assert.equal((await readout(page)).kind, "invalid");

    // A public key that is no hex number, or no key: the page cannot check,
    // and says so rather than blame the customer's key.
    await typeInto(page, "#name", name);
    await typeInto(page, "#key", dashed);
    await typeInto(page, "#public-key", "not hex");
    shown = await readout(page);
    assert.equal(shown.kind, "waiting");
    assert.match(shown.verdict, /^Cannot check: the public key is not a hex number/);
    await typeInto(page, "#public-key", "1");
    assert.match((await readout(page)).verdict, /^Cannot check: this public key is no key at all/);
    // A key typed in goes into the address, for a bookmark.
    await typeInto(page, "#public-key", publicHex.toUpperCase());
    await page.$eval("#public-key", (field) => field.dispatchEvent(new Event("change")));
    shown = await readout(page);
    assert.deepEqual([shown.kind, shown.address], ["valid", `#public=${publicHex.toUpperCase()}`]);

    // Opened from a file, with no server, the page works the same: the
    // module is in it.
    const file = pathToFileURL(join(packageFolder, "check-key.html")).href;
    const fromFile = await openPage(browser, `${file}#public=${publicHex}`, errors);
    await typeInto(fromFile, "#name", name);
    await typeInto(fromFile, "#key", dashed);
    assert.equal((await readout(fromFile)).kind, "valid");

    assert.deepEqual(errors, []);
    assert.deepEqual(requests.filter((url) => url !== "/favicon.ico"), ["/check-key.html", "/check-key.html"]);
});

test("a page built with the vendor's public key keeps it, whatever its address says", async (t) => {
    const { origin } = await serve(t, { "/check-key.html": html(setting("VORNCRYPT_KEYED_PAGE")) });
    const browser = await launchChromium(t);
    const errors = [];
    const stranger = library.makePublicKey(12345n).toString(16);
    const page = await openPage(browser, `${origin}/check-key.html#public=${stranger}`, errors);
    const shown = await readout(page);
    assert.equal(shown.publicKey, publicHex);
    assert.equal(shown.source, "This page was built with this key.");
    await typeInto(page, "#name", "Ada");
    await typeInto(page, "#key", library.issueKey(known.private_key, "Ada"));
    assert.equal((await readout(page)).kind, "valid");
    assert.deepEqual(errors, []);
});

// A day n days from the computer's local today, as YYYY-MM-DD.
function localDay(n) {
    const day = new Date();
    day.setDate(day.getDate() + n);
    return [day.getFullYear(), day.getMonth() + 1, day.getDate()].map((part) => String(part).padStart(2, "0"))
        .join("-");
}

test("for a license key the page shows the license's fields and days left; a same-checksum name fails", async (t) => {
    const { origin } = await serve(t, { "/check-key.html": html(join(packageFolder, "check-key.html")) });
    const browser = await launchChromium(t);
    const errors = [];
    const folder = mkdtempSync(join(tmpdir(), "vorncrypt-page-"));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const keyFile = join(folder, "vendor.key");
    writeFileSync(keyFile, known.private_key.toString(16) + "\n", { mode: 0o600 });
    // Issued as a vendor issues it, by the tool, for a windows-1252 program.
    const issue = (expires) => {
        const issued = run(join(nativeBin, "vorncrypt"), ["sign", "--license", "--allow-expired", "--product", "513",
            "--edition", "3", "--features", "0,2,5,15", "--expires", expires, "--seats", "25", "--serial", "4000000123",
            "--encoding", "windows-1252", keyFile, "Jürgen Größ"]);
        assert.equal(issued.status, 0, issued.stderr);
        return issued.stdout.trim();
    };
    const expires = localDay(30);
    const page = await openPage(browser, `${origin}/check-key.html#public=${publicHex}`, errors);
    await typeInto(page, "#name", "Jürgen Größ");
    await page.select("#encoding", "windows-1252");
    await typeInto(page, "#key", issue(expires));
    await page.waitForFunction(() => document.getElementById("verdict").textContent.includes("license"));
    let shown = await readout(page);
    assert.deepEqual([shown.verdict, shown.kind], ["Valid: this license was issued for this name.", "valid"]);
    assert.match(shown.details.Expires, new RegExp(`^${expires} \\((29|30) days left\\)$`));
    assert.deepEqual([shown.details.Product, shown.details.Edition, shown.details.Features, shown.details.Seats,
        shown.details.Serial], ["513", "3", "0, 2, 5, 15", "25", "4000000123"]);
    assert.equal(shown.details["Key digits"], "132 (a key has 132)");
    assert.match(shown.details["How names are compared"], /for a license the whole name counts$/);
    await screenshot(page, "license");

    // The license checked as the name's UTF-8 bytes: invalid, and the page
    // names the encoding it was issued in, as for a plain key.
    await page.select("#encoding", "utf-8");
    await page.waitForFunction(() => document.getElementById("verdict").textContent.includes("choose"));
    shown = await readout(page);
    assert.deepEqual([shown.verdict, shown.kind], ["Invalid: this key was not issued for this name. " +
        "It is valid for the name in windows-1252: choose that encoding.", "invalid"]);
    await page.select("#encoding", "windows-1252");
    await page.waitForFunction(() => document.getElementById("verdict").textContent.includes("license"));

    // The name the known answers give the same checksum takes no license.
    const forged = knownLines().find(([keyword, id, field]) =>
        keyword === "license" && id === "cp1252" && field === "other_name")[3];
    await typeInto(page, "#name", new TextDecoder("windows-1252").decode(Buffer.from(forged, "hex")));
    shown = await readout(page);
    assert.equal(library.calcUserCrc(Buffer.from(forged, "hex")),
        library.calcUserCrc("Jürgen Größ", { encoding: "windows-1252" }));
    assert.deepEqual([shown.verdict, shown.kind], ["Invalid: this key was not issued for this name.", "invalid"]);
    assert.equal(shown.details.Edition, undefined);

    await typeInto(page, "#name", "Jürgen Größ");
    await typeInto(page, "#key", issue("2020-01-01"));
    await page.waitForFunction(() => document.getElementById("verdict").className === "expired");
    shown = await readout(page);
    assert.match(shown.verdict, /^Expired: this license was issued for this name, and its last day was 2020-01-01 \(\d+ days ago\)\.$/);
    assert.match(shown.details.Expires, /^2020-01-01 \(expired \d+ days ago\)$/);

    // A plain key still reads as one.
    await typeInto(page, "#key", library.issueKey(known.private_key, "Jürgen Größ", { encoding: "windows-1252" }));
    shown = await readout(page);
    assert.deepEqual([shown.verdict, shown.kind], ["Valid: this key was issued for this name.", "valid"]);
    assert.equal(shown.details.Edition, undefined);
    assert.deepEqual(errors, []);
});

test("a token pasted beside the key says whether it holds on that machine, and until when", async (t) => {
    const { origin, requests } = await serve(t, { "/check-key.html": html(join(packageFolder, "check-key.html")) });
    const browser = await launchChromium(t);
    const errors = [];
    const page = await openPage(browser, `${origin}/check-key.html#public=${publicHex}`, errors);
    const name = "Jürgen Größ";
    const key = await library.issueLicense(known.private_key, name, { product: 513, seats: 25, serial: 4000000123,
        encoding: "windows-1252" });
    const machine = "6f1c3a52" + "9d4e4b7a".repeat(7);
    const minute = Math.floor(Date.now() / 60000);
    const tokenFor = (leaseEnd, machineId = machine) => library.pairText(library.signFresh(known.private_key,
        tokenValueOf(library, { serial: 4000000123, seat: 7, leaseEnd }, key, Buffer.from(machineId, "hex"),
            Buffer.from(name, "latin1"))));
    const token = tokenFor(minute + 30 * 1440);
    const until = (kind) => page.waitForFunction((kind) =>
        document.getElementById("token-verdict").className === kind, {}, kind);
    let shown = await readout(page);
    assert.deepEqual([shown.token, shown.tokenDetails], ["", {}], "nothing until a token is typed");
    await typeInto(page, "#token", token);
    assert.match((await readout(page)).token, /^Enter the name and the key/);
    await typeInto(page, "#name", name);
    await page.select("#encoding", "windows-1252");
    await typeInto(page, "#key", key);
    assert.match((await readout(page)).token, /^Enter the machine's id/);
    await typeInto(page, "#machine", machine.slice(0, 63));
    assert.equal((await readout(page)).token, "Cannot check: a machine's id is 64 hex digits.");
    await typeInto(page, "#machine", machine.toUpperCase());
    await until("valid");
    shown = await readout(page);
    const ends = new Date((minute + 30 * 1440) * 60000).toISOString().slice(0, 16).replace("T", " ") + " UTC";
    assert.equal(shown.token, `Valid: this token holds seat 7 of license 4000000123 on this machine until ${ends}.`);
    assert.deepEqual(shown.tokenDetails, { Seat: "7", "License serial": "4000000123", "Lease ends": ends,
        "Token digits": "132 (a token has 132)" });
    await screenshot(page, "token");

    // The same token for another machine, for the name's UTF-8 bytes, and
    // one whose lease has ended.
    await typeInto(page, "#machine", "0" + machine.slice(1));
    await until("invalid");
    assert.equal((await readout(page)).token, "Invalid: this token was not given for this name, key and machine.");
    assert.deepEqual((await readout(page)).tokenDetails, {});
    await typeInto(page, "#machine", machine);
    await until("valid");
    await page.select("#encoding", "utf-8");
    await until("invalid");
    await page.select("#encoding", "windows-1252");
    await typeInto(page, "#token", tokenFor(minute - 1).toUpperCase().replace(/(.{4})(?=.)/g, "$1-"));
    await until("lease_ended");
    shown = await readout(page);
    assert.match(shown.token, /^Lease ended: this token was given for this license and machine, and its lease ended at /);
    assert.equal(shown.tokenDetails.Seat, "7");
    // The key's own verdict is the license's, beside the token's.
    assert.match(shown.verdict, /^Valid: this license was issued for this name/);
    await typeInto(page, "#public-key", "1");
    assert.equal((await readout(page)).token, "Cannot check the token without the vendor's public key.");
    assert.deepEqual(errors, []);
    assert.deepEqual(requests.filter((url) => url !== "/favicon.ico"), ["/check-key.html"]);
});
