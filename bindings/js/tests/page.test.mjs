// The key-checking page in headless Chromium, served from a loopback HTTP
// server: a name and keys are typed into its fields and its verdict read.
// The page's last state is kept as a screenshot beside the build.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { VornCrypt, knownAnswers, packageFolder, requireModule, setting } from "./support.mjs";

const puppeteer = requireModule("puppeteer-core");
const library = await VornCrypt.load();
const known = knownAnswers();

// Serves the page alone and records every request, so that the test sees
// the page ask for nothing else.
function servePage() {
    const page = readFileSync(join(packageFolder, "check-key.html"));
    const requests = [];
    const server = createServer((request, response) => {
        requests.push(request.url);
        if (request.url === "/check-key.html") {
            response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
            response.end(page);
        } else {
            response.writeHead(404);
            response.end();
        }
    });
    return new Promise((resolve) => {
        server.listen(0, "127.0.0.1", () => resolve({ server, requests, port: server.address().port }));
    });
}

function chromiumArguments(profile) {
    const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        `--user-data-dir=${profile}`];
    // Chromium refuses to run as root inside its sandbox.
    if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
    return flags;
}

// Clears the field, then types text key by key, as a person would.
async function typeInto(page, selector, text) {
    await page.$eval(selector, (field) => {
        field.value = "";
    });
    await page.type(selector, text);
}

async function readout(page) {
    return page.evaluate(() => ({
        verdict: document.getElementById("verdict").textContent,
        cooked: document.getElementById("cooked-name").textContent,
        checksum: document.getElementById("checksum").textContent,
    }));
}

test("the page says valid for a genuine typed key and invalid for a tampered one", async (t) => {
    const { server, requests, port } = await servePage();
    const profile = mkdtempSync(join(tmpdir(), "vorncrypt-chromium-"));
    const browser = await puppeteer.launch({
        executablePath: setting("VORNCRYPT_CHROMIUM"),
        headless: true,
        args: chromiumArguments(profile),
    });
    t.after(async () => {
        await browser.close();
        server.close();
        rmSync(profile, { recursive: true, force: true });
    });
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(`http://127.0.0.1:${port}/check-key.html`);
    await page.waitForFunction(() => document.getElementById("verdict").textContent !== "loading…");

    // The page's public key is the known answers' one, so its private key issues.
    const name = "Jürgen Größ";
    const key = library.issueKey(known.private_key, name);
    const dashed = key.replace(/(.{4})(?=.)/g, "$1-").toUpperCase();
    await typeInto(page, "#name", name);
    await typeInto(page, "#key", dashed);
    let shown = await readout(page);
    assert.equal(shown.verdict, "valid");
    assert.equal(shown.cooked, "jürgengröß");
    assert.equal(shown.checksum, library.calcUserCrc(name).toString(16).padStart(8, "0"));

    const tampered = dashed.slice(0, 20) + (dashed[20] === "A" ? "B" : "A") + dashed.slice(21);
    await typeInto(page, "#key", tampered);
    assert.equal((await readout(page)).verdict, "invalid");

    // Grouped by the package, with a line break where a mail client wraps.
    const grouped = library.issueKey(known.private_key, name, { group: 5 });
    await typeInto(page, "#key", grouped.slice(0, 60) + "\n" + grouped.slice(60));
    assert.equal((await readout(page)).verdict, "valid");

    await typeInto(page, "#name", "Jurgen Gross");
    shown = await readout(page);
    assert.equal(shown.verdict, "invalid");
    assert.equal(shown.cooked, "jurgengross");

    await typeInto(page, "#public-key", "not hex");
    assert.match((await readout(page)).verdict, /^invalid: the public key/);
    await typeInto(page, "#public-key", known.public_key.toString(16));
    await typeInto(page, "#name", name);
    await typeInto(page, "#key", dashed);
    assert.equal((await readout(page)).verdict, "valid");

    // Opened from a file, with no server, the page works the same: the
    // module is in it.
    const fromFile = await browser.newPage();
    fromFile.on("pageerror", (error) => errors.push(String(error)));
    await fromFile.goto(pathToFileURL(join(packageFolder, "check-key.html")).href);
    await fromFile.waitForFunction(() => document.getElementById("verdict").textContent !== "loading…");
    await typeInto(fromFile, "#name", name);
    await typeInto(fromFile, "#key", dashed);
    assert.equal((await readout(fromFile)).verdict, "valid");

    await page.screenshot({ path: join(setting("VORNCRYPT_JS_ARTIFACTS"), "check-key.png"), fullPage: true });
    assert.deepEqual(errors, []);
    assert.deepEqual(requests.filter((url) => url !== "/favicon.ico"), ["/check-key.html"]);
});
