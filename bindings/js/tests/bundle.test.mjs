// The package in a customer's web app: installed from the tarball, bundled
// for the browser by esbuild with its defaults and by rollup, as ES module
// and as classic script, and run in headless Chromium. There it checks a
// key, issues one, encodes names in every code page as iconv does, and
// checks a signed revocation list with the browser's Web Crypto.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
    VornCrypt, knownAnswers, knownLines, launchChromium, projectWithPackage, requireModule, run, serve,
} from "./support.mjs";
import { candidates, differences } from "./iconv_pages.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const here = (file) => fileURLToPath(new URL(file, import.meta.url));

// The app: its answers, or the error that stopped it, in window.answers.
const app = `
import { ENCODINGS, VornCrypt } from "vorncrypt";
import { pageBytes } from "./page_bytes.mjs";
import testCase from "./test_case.js";

VornCrypt.load().then(async (library) => {
    const codePages = ENCODINGS.filter((encoding) => encoding !== "utf-8");
    const characters = new Set(testCase.characters);
    for (const encoding of codePages) {
        const decoder = new TextDecoder(encoding);
        for (let byte = 0x80; byte < 0x100; byte++) characters.add(decoder.decode(Uint8Array.of(byte)));
    }
    const list = await library.checkRevocationList(testCase.publicKey, testCase.list);
    const tampered = await library.checkRevocationList(testCase.publicKey, testCase.list.replace("\\n17\\n", "\\n"));
    window.answers = {
        genuine: library.checkKey(testCase.publicKey, testCase.name, testCase.key),
        otherName: library.checkKey(testCase.publicKey, "Ada Byron", testCase.key),
        issued: library.issueKey(BigInt("0x" + testCase.privateKey), testCase.name),
        pages: pageBytes(library, codePages, [...characters]),
        list: [list.status, ...list.serials],
        tampered: tampered.status,
    };
}).catch((error) => {
    window.answers = { error: String(error) };
});
`;

// The whole text of a signed revocation list of the known answers.
function knownList(id) {
    const field = (name) =>
        knownLines().find(([keyword, list, f]) => keyword === "revocation" && list === id && f === name)[3];
    return Buffer.from(field("body"), "hex").toString("latin1") + `# signature ${field("signature")}\n`;
}

// A project with the package, the app and its case, bundled by each
// bundler in each format: { name: { file, format } }.
function bundledApps(t) {
    const project = projectWithPackage(t);
    const name = "Jürgen Größ";
    const testCase = {
        publicKey: known.public_key.toString(16),
        privateKey: known.private_key.toString(16),
        name,
        key: library.issueKey(known.private_key, name, { group: 6 }),
        characters: candidates(["windows-1252", "iso-8859-2", "koi8-r"]),
        list: knownList("two"),
    };
    writeFileSync(join(project, "app.mjs"), app);
    writeFileSync(join(project, "test_case.js"), `export default ${JSON.stringify(testCase)};\n`);
    copyFileSync(here("page_bytes.mjs"), join(project, "page_bytes.mjs"));

    const bundles = {};
    for (const format of ["esm", "iife"]) {
        const file = `esbuild-${format}.js`;
        const esbuild = run(requireModule.resolve("esbuild/bin/esbuild"),
            ["app.mjs", "--bundle", `--format=${format}`, "--platform=browser", `--outfile=${file}`], { cwd: project });
        assert.equal(esbuild.status, 0, esbuild.stderr);
        bundles[file] = format;
    }
    const resolve = pathToFileURL(requireModule.resolve("@rollup/plugin-node-resolve")).href;
    writeFileSync(join(project, "rollup.config.mjs"), `
        import { nodeResolve } from ${JSON.stringify(resolve)};
        export default {
            input: "app.mjs",
            output: [{ file: "rollup-esm.js", format: "es" }, { file: "rollup-iife.js", format: "iife" }],
            plugins: [nodeResolve({ browser: true })],
        };
    `);
    const rollupCommand = requireModule.resolve("rollup/dist/bin/rollup");
    const rollup = run("node", [rollupCommand, "-c", "rollup.config.mjs"], { cwd: project });
    assert.equal(rollup.status, 0, rollup.stderr);
    bundles["rollup-esm.js"] = "esm";
    bundles["rollup-iife.js"] = "iife";
    return { project, testCase, bundles };
}

test("the package bundles for the browser with esbuild and rollup, and works there", async (t) => {
    const { project, testCase, bundles } = bundledApps(t);
    const files = {};
    for (const [file, format] of Object.entries(bundles)) {
        const body = readFileSync(join(project, file), "utf8");
        // Nothing of node's on the browser's path.
        assert.doesNotMatch(body, /["']node:|require\(["'](fs|path|crypto)["']\)/, file);
        const type = format === "esm" ? ' type="module"' : "";
        const tag = `<script${type} src="/${file}"></script>`;
        files[`/${file}`] = { type: "text/javascript", body };
        files[`/${file}.html`] = { type: "text/html; charset=utf-8", body: `<!DOCTYPE html><title>app</title>${tag}` };
    }
    const { origin, requests } = await serve(t, files);
    const browser = await launchChromium(t);

    for (const file of Object.keys(bundles)) {
        const page = await browser.newPage();
        const errors = [];
        page.on("pageerror", (error) => errors.push(String(error)));
        await page.goto(`${origin}/${file}.html`);
        await page.waitForFunction(() => window.answers !== undefined);
        const answers = await page.evaluate(() => window.answers);
        assert.equal(answers.error, undefined, file);
        assert.deepEqual(errors, [], file);
        assert.equal(answers.genuine, true, file);
        assert.equal(answers.otherName, false, file);
        assert.equal(library.checkKey(known.public_key, testCase.name, answers.issued), true, file);
        assert.ok(Object.keys(answers.pages).length >= 20, file);
        assert.deepEqual(answers.list, ["valid", 17, 4294967295], file);
        assert.equal(answers.tampered, "invalid", file);
        const differing = Object.entries(answers.pages)
            .map(([encoding, bytes]) => [encoding, differences(bytes, encoding)])
            .filter(([, found]) => found.length > 0);
        assert.deepEqual(differing, [], file);
        await page.close();
    }
    const asked = requests.filter((url) => url !== "/favicon.ico").sort();
    assert.deepEqual(asked, Object.keys(files).sort());
});
