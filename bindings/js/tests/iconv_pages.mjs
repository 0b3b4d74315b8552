// The code pages as iconv, which the tool encodes names with, reads them,
// and the characters worth asking a page for.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";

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

// The byte of each character above U+007F the page holds, as iconv reads it.
export function iconvBytes(encoding) {
    const bytes = {};
    iconvPage(encoding).forEach((character, i) => {
        if (character) bytes[character] = 0x80 + i;
    });
    return bytes;
}

// Every character iconv gives a byte in one of the pages, the C1 controls,
// and the characters the host's decoders read the bytes 0x80..0xFF as.
export function candidates(encodings) {
    const characters = new Set();
    for (let code = 0x80; code < 0xa0; code++) characters.add(String.fromCharCode(code));
    for (const encoding of encodings) {
        for (const character of Object.keys(iconvBytes(encoding))) characters.add(character);
        const decoder = new TextDecoder(encoding);
        for (let byte = 0x80; byte < 0x100; byte++) characters.add(decoder.decode(Uint8Array.of(byte)));
    }
    return [...characters];
}

// Where the bytes found for characters differ from iconv's, one entry a
// character: "U+00E4 0xe4, not 0xe5"; none when they agree.
export function differences(found, encoding) {
    const expected = iconvBytes(encoding);
    const hex = (byte) => (byte === undefined ? "none" : `0x${byte.toString(16)}`);
    return [...new Set([...Object.keys(found), ...Object.keys(expected)])]
        .filter((character) => found[character] !== expected[character])
        .map((character) => `U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")} ` +
            `${hex(found[character])}, not ${hex(expected[character])}`);
}
