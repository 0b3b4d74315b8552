// The code pages against iconv, which the tool encodes names with: every
// byte a page defines, and only those, is what its character encodes to.
import { test } from "node:test";
import assert from "node:assert/strict";
import { VornCrypt, ENCODINGS } from "./support.mjs";
import { candidates, differences } from "./iconv_pages.mjs";
import { pageBytes } from "./page_bytes.mjs";

const library = await VornCrypt.load();
const codePages = ENCODINGS.filter((encoding) => encoding !== "utf-8");

test("the code pages are the ones listed, with UTF-8 first", () => {
    assert.equal(ENCODINGS[0], "utf-8");
    for (const encoding of ["windows-1252", "iso-8859-1", "windows-1250", "iso-8859-15", "koi8-r"]) {
        assert.ok(ENCODINGS.includes(encoding), encoding);
    }
    assert.ok(!ENCODINGS.includes("shift_jis"));
});

test("each code page gives its characters the bytes iconv gives them, and refuses the rest", () => {
    const found = pageBytes(library, codePages, candidates(codePages));
    const differing = codePages
        .map((encoding) => [encoding, differences(found[encoding], encoding)])
        .filter(([, found]) => found.length > 0);
    assert.deepEqual(differing, []);
});

test("no code page gives a byte to U+0000 but 0x00, which is refused", () => {
    for (const encoding of codePages) {
        assert.throws(() => library.calcUserCrc("A\0", { encoding }),
            { name: "RangeError", message: /must not hold a zero character/ }, encoding);
    }
});
