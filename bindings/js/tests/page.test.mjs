// The key-checking page in headless Chromium, served from a loopback HTTP
// server: a public key, a name, an encoding and keys are given as support
// staff give them, and what the page says is read. Its four states are
// kept as screenshots beside the build.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { VornCrypt, knownAnswers, launchChromium, packageFolder, serve, setting } from "./support.mjs";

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
