// What every test of the package shares: the built package, the native
// build beside it, the npm packages of the lock file, and random numbers.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { webcrypto as crypto } from "node:crypto";

export function setting(name) {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set: run the tests through ctest`);
    return value;
}

export const packageFolder = setting("VORNCRYPT_JS_PACKAGE");
export const nativeBin = setting("VORNCRYPT_NATIVE_BIN");
export const { VornCrypt, ORDER } = await import(pathToFileURL(join(packageFolder, "index.js")).href);

// The npm packages the lock file pins, from the build folder.
export const requireModule = createRequire(join(setting("VORNCRYPT_JS_MODULES"), "index.js"));

export function knownAnswers() {
    const answers = {};
    for (const line of readFileSync(setting("VORNCRYPT_KNOWN_ANSWERS"), "utf8").split("\n")) {
        // Only the fixed numbers, NAME HEX: the rules' keywords end in _text
        // or _name, and license keys have lines of their own.
        const [key, value] = line.trim().split(/\s+/);
        if (key && !key.startsWith("#") && !/_(text|name)$/.test(key) && key !== "license") {
            answers[key] = BigInt("0x" + value);
        }
    }
    return answers;
}

export function randomBigInt(bits) {
    const bytes = new Uint8Array(Math.ceil(bits / 8));
    crypto.getRandomValues(bytes);
    let value = 0n;
    for (const byte of bytes) value = (value << 8n) | BigInt(byte);
    return value & ((1n << BigInt(bits)) - 1n);
}

export function randomScalar() {
    for (;;) {
        const value = randomBigInt(241);
        if (value > 0n && value < ORDER) return value;
    }
}

export function randomBytes(length, { noZero = true } = {}) {
    const bytes = new Uint8Array(length);
    crypto.getRandomValues(bytes);
    return noZero ? bytes.map((b) => b || 1) : bytes;
}
