// VornCrypt for JavaScript: the user-name checksum, the public-key
// operations and the pair text, on BigInt, over the library built as a
// WebAssembly module. The same module runs in node, Electron and browsers.
//
//     const library = await VornCrypt.load();
//     const key = library.issueKey(d, "Ada Lovelace");      // for a customer
//     library.checkKey(q, "ada lovelace", key);             // true
//
// Numbers are BigInt from 0 to 2n ** 256n - 1n; private keys and one-time
// numbers lie in 1 .. ORDER - 1. A number outside its range throws a
// RangeError, a value of the wrong type a TypeError. Names are strings,
// encoded as UTF-8 unless an encoding is named, or Uint8Array bytes passed
// as they are; they may hold no zero character.
import createVornCryptModule from "./vorncrypt_wasm.mjs";

// n, the order of the base point: a 241-bit prime.
export const ORDER = 0x1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111n;

const WORDS = 16; // a number below 2^256 fills at most 16 of the 18 value words
const NUMBER_BYTES = 38;
const PAIR_BYTES = 2 * NUMBER_BYTES;
const TOP = 1n << BigInt(16 * WORDS);

// Browsers and node 19 on have Web Crypto as a global; node 18 has it in
// its crypto module only.
const webCrypto = globalThis.crypto ?? (await import("node:crypto")).webcrypto;

// The stack below a caller's records that is cleared after each call that
// held a secret, so that no temporary of it stays in the module's memory.
// The library's frames reach about 2 KB deep; the rest is room to spare.
const SECRET_STACK_BYTES = 16 * 1024;

// Texts cross on the module's stack, which has 5 MB; no name or key comes
// near this.
const TEXT_LIMIT = 64 * 1024;

function checkBigInt(value, what) {
    if (typeof value !== "bigint") {
        throw new TypeError(`${what} must be a BigInt, not ${describe(value)}`);
    }
}

function describe(value) {
    return value === null ? "null" : typeof value;
}

function checkNumber(value, what) {
    checkBigInt(value, what);
    if (value < 0n || value >= TOP) throw new RangeError(`${what} must lie in 0 .. 2^256 - 1`);
}

// A private key or one-time number: 1 .. ORDER - 1. Zero modulo ORDER would
// sign without a key, or give the key away.
function checkScalar(value, what) {
    checkBigInt(value, what);
    if (value <= 0n || value >= ORDER) throw new RangeError(`${what} must lie in 1 .. ORDER - 1`);
}

function checkPair(pair, what = "pair") {
    if (typeof pair !== "object" || pair === null) {
        throw new TypeError(`${what} must be an object { r, s }, not ${describe(pair)}`);
    }
    checkNumber(pair.r, `${what}'s r`);
    checkNumber(pair.s, `${what}'s s`);
}

// True when check passes; for the functions that answer false to anything
// malformed rather than throw.
function passes(check) {
    try {
        check();
        return true;
    } catch (error) {
        if (error instanceof TypeError || error instanceof RangeError) return false;
        throw error;
    }
}

// Single-byte code pages: each maps its bytes to characters, and the map
// turned round encodes. Latin-1 and windows-1252 are spelled out, as iconv
// has them: TextDecoder reads both labels as windows-1252, and some hosts'
// TextDecoder reads windows-1252 as Latin-1. Other pages come from the
// host's TextDecoder.
const WINDOWS_1252_HIGH = [
    0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017d, 0,
    0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178,
];
const LATIN_1 = ["iso-8859-1", "iso8859-1", "latin1", "latin-1"];
const WINDOWS_1252 = ["windows-1252", "cp1252"];
const codePages = new Map();

function spelledOutPage(high) {
    const page = new Map();
    for (let byte = 0; byte < 256; byte++) {
        const code = byte >= 0x80 && byte < 0xa0 && high ? high[byte - 0x80] : byte;
        if (code !== 0 || byte === 0) page.set(String.fromCodePoint(code), byte);
    }
    return page;
}

function decodedPage(encoding) {
    let decoder;
    try {
        decoder = new TextDecoder(encoding, { fatal: true });
    } catch {
        throw new RangeError(`encoding '${encoding}' is not known here`);
    }
    const page = new Map();
    for (let byte = 0; byte < 256; byte++) {
        let character;
        try {
            character = decoder.decode(Uint8Array.of(byte));
        } catch {
            continue; // a byte the code page leaves undefined
        }
        if ([...character].length !== 1) {
            throw new RangeError(`encoding '${encoding}' is not a single-byte code page`);
        }
        if (!page.has(character)) page.set(character, byte);
    }
    return page;
}

function codePage(encoding) {
    let page = codePages.get(encoding);
    if (page === undefined) {
        if (LATIN_1.includes(encoding)) page = spelledOutPage(null);
        else if (WINDOWS_1252.includes(encoding)) page = spelledOutPage(WINDOWS_1252_HIGH);
        else page = decodedPage(encoding);
        codePages.set(encoding, page);
    }
    return page;
}

function encode(text, encoding) {
    if (isUtf8(encoding)) return new TextEncoder().encode(text);
    const page = codePage(encoding.toLowerCase());
    const characters = [...text];
    const bytes = new Uint8Array(characters.length);
    characters.forEach((character, i) => {
        const byte = page.get(character);
        if (byte === undefined) {
            const code = character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0");
            throw new RangeError(`'${character}' (U+${code}) has no byte in ${encoding}`);
        }
        bytes[i] = byte;
    });
    return bytes;
}

// Throws for an encoding that is no string, or no code page known here.
function checkEncoding(encoding) {
    if (typeof encoding !== "string") {
        throw new TypeError(`encoding must be a string, not ${describe(encoding)}`);
    }
    if (!isUtf8(encoding)) codePage(encoding.toLowerCase());
}

function isUtf8(encoding) {
    return ["utf-8", "utf8"].includes(encoding.toLowerCase());
}

function textBytes(text, what, encoding = "utf-8") {
    let bytes;
    if (typeof text === "string") {
        checkEncoding(encoding);
        bytes = encode(text, encoding);
    } else if (text instanceof Uint8Array) {
        bytes = text;
    } else {
        throw new TypeError(`${what} must be a string or a Uint8Array, not ${describe(text)}`);
    }
    if (bytes.includes(0)) throw new RangeError(`${what} must not hold a zero character`);
    if (bytes.length > TEXT_LIMIT) throw new RangeError(`${what} must be at most ${TEXT_LIMIT} bytes`);
    return bytes;
}

function wordsOf(value) {
    const words = [];
    for (let i = 0; i < WORDS; i++) words.push(Number((value >> BigInt(16 * i)) & 0xffffn));
    return words;
}

function hexWord(word) {
    return word.toString(16).padStart(4, "0");
}

// Pair text with both numbers written in all 16 words, so that every key
// has one length (132 hex digits) however small its numbers.
function pairTextOf(pair) {
    return [pair.s, pair.r].map((number) => "10" + wordsOf(number).map(hexWord).join("")).join("");
}

function grouped(text, group) {
    if (group === undefined) return text;
    if (!Number.isInteger(group)) throw new TypeError("group must be an integer");
    if (group < 1) throw new RangeError("group must be at least 1");
    return text.match(new RegExp(`.{1,${group}}`, "g")).join("-");
}

function randomScalar() {
    // 241 random bits, drawn again until they lie in 1 .. ORDER - 1, so
    // that every value there is equally likely.
    const bytes = new Uint8Array(31);
    for (;;) {
        webCrypto.getRandomValues(bytes);
        let value = 0n;
        for (const byte of bytes) value = (value << 8n) | BigInt(byte);
        value &= (1n << 241n) - 1n;
        bytes.fill(0);
        if (value > 0n && value < ORDER) return value;
    }
}

// Only load() makes a library: the module must have its tables first.
const loading = Symbol("loading");

// The loaded library, with its tables built (VornCrypt_Init).
export class VornCrypt {
    #module;

    constructor(module, token) {
        if (token !== loading) throw new TypeError("use VornCrypt.load()");
        this.#module = module;
    }

    static async load() {
        const module = await createVornCryptModule();
        if (module._VornCrypt_Init() !== 0) throw new Error("VornCrypt_Init: out of memory");
        return new VornCrypt(module, loading);
    }

    // Runs body(frame) with records allocated on the module's stack and
    // frees them afterwards. When they held a secret they are wiped first,
    // with the stack the library used below them.
    #call(body, holdsSecret = false) {
        const m = this.#module;
        const saved = m.stackSave();
        const frame = {
            number: (value) => this.#writeNumber(m.stackAlloc(NUMBER_BYTES), value),
            pair: (pair) => {
                const at = m.stackAlloc(PAIR_BYTES);
                this.#writeNumber(at, pair.r);
                this.#writeNumber(at + NUMBER_BYTES, pair.s);
                return at;
            },
            empty: (bytes) => {
                const at = m.stackAlloc(bytes);
                m.HEAPU8.fill(0, at, at + bytes);
                return at;
            },
            text: (bytes) => {
                const at = m.stackAlloc(bytes.length + 1);
                m.HEAPU8.set(bytes, at);
                m.HEAPU8[at + bytes.length] = 0;
                return at;
            },
        };
        try {
            return body(frame);
        } finally {
            if (holdsSecret) m.HEAPU8.fill(0, Math.max(0, saved - SECRET_STACK_BYTES), saved);
            m.stackRestore(saved);
        }
    }

    #writeNumber(at, value) {
        const heap = this.#module.HEAPU16;
        const words = wordsOf(value);
        let count = 0;
        words.forEach((word, i) => {
            heap[(at >> 1) + 1 + i] = word;
            if (word !== 0) count = i + 1;
        });
        heap[at >> 1] = count;
        heap[(at >> 1) + 17] = 0;
        heap[(at >> 1) + 18] = 0;
        return at;
    }

    #readNumber(at) {
        const heap = this.#module.HEAPU16;
        let value = 0n;
        for (let i = heap[at >> 1]; i > 0; i--) value = (value << 16n) | BigInt(heap[(at >> 1) + i]);
        return value;
    }

    #readPair(at) {
        return { r: this.#readNumber(at), s: this.#readNumber(at + NUMBER_BYTES) };
    }

    // The checksum of the cooked user name, as a BigInt below 2^32.
    calcUserCrc(name, { encoding = "utf-8" } = {}) {
        const bytes = textBytes(name, "name", encoding);
        return this.#call((frame) => BigInt(this.#module._CalcUserCRC(frame.text(bytes)) >>> 0));
    }

    // The bytes the checksum sees: the name without spaces, A-Z lowered,
    // cut to the 79 bytes that count.
    cookText(name, { encoding = "utf-8" } = {}) {
        const bytes = textBytes(name, "name", encoding);
        return this.#call((frame) => {
            const size = 80;
            const at = frame.empty(size);
            this.#module._CookText(at, frame.text(bytes), size);
            const heap = this.#module.HEAPU8;
            return heap.slice(at, heap.indexOf(0, at));
        });
    }

    // The hex digits of a typed key, lowered: dashes, spaces and line breaks
    // go.
    cookKey(text) {
        const bytes = textBytes(text, "key text");
        return this.#call((frame) => {
            const size = bytes.length + 1;
            const at = frame.empty(size);
            this.#module._CookKey(at, frame.text(bytes), size);
            const heap = this.#module.HEAPU8;
            return new TextDecoder().decode(heap.subarray(at, heap.indexOf(0, at)));
        });
    }

    makePublicKey(d) {
        checkScalar(d, "private key");
        return this.#call((frame) => {
            const q = frame.empty(NUMBER_BYTES);
            this.#module._VornCrypt_MakePublicKey(q, frame.number(d));
            return this.#readNumber(q);
        }, true);
    }

    #sign(d, k, m) {
        return this.#call((frame) => {
            const pair = frame.empty(PAIR_BYTES);
            this.#module._VornCrypt_Sign(frame.number(d), frame.number(k), frame.number(m), pair);
            return this.#readPair(pair);
        }, true);
    }

    // { r, s } signing m with private key d and one-time number k. k must
    // never sign twice; a RangeError when r comes out zero (sign again with
    // another k).
    sign(d, k, m) {
        checkScalar(d, "private key");
        checkScalar(k, "one-time number");
        checkNumber(m, "value");
        const pair = this.#sign(d, k, m);
        if (pair.r === 0n) {
            throw new RangeError("r came out zero: sign again with another one-time number");
        }
        return pair;
    }

    // { r, s } with a one-time number from Web Crypto's getRandomValues, drawn
    // again should r come out zero.
    signFresh(d, m) {
        checkScalar(d, "private key");
        checkNumber(m, "value");
        for (;;) {
            const pair = this.#sign(d, randomScalar(), m);
            if (pair.r !== 0n) return pair;
        }
    }

    // True when pair signs m under public key q; false for a public key or
    // pair that is missing or malformed, as a pasted one may be.
    verify(q, m, pair) {
        checkNumber(m, "value");
        if (!passes(() => checkNumber(q, "public key")) || !passes(() => checkPair(pair))) {
            return false;
        }
        return this.#call(
            (frame) =>
                this.#module._VornCrypt_Verify(frame.number(q), frame.number(m), frame.pair(pair)) === 1,
        );
    }

    // The value pair signs under q: m for a genuine signature of an m below
    // ORDER. A RangeError for a public key that is no usable point.
    recover(q, pair) {
        checkNumber(q, "public key");
        checkPair(pair);
        const value = this.#call((frame) => {
            const m = frame.empty(NUMBER_BYTES);
            this.#module._VornCrypt_DecodePublic(frame.number(q), m, frame.pair(pair));
            return this.#readNumber(m);
        });
        // Zero is also what an unusable key gives; only then is it asked.
        if (value === 0n && this.#unusable(q)) {
            throw new RangeError("the public key is no usable point");
        }
        return value;
    }

    // Whether q is no point of the group: encoding to it gives no message.
    #unusable(q) {
        return this.#call((frame) => {
            const message = frame.empty(NUMBER_BYTES);
            this.#module._VornCrypt_EncodeSecret(frame.number(q), message, frame.number(1n));
            return this.#module.HEAPU16[message >> 1] === 0;
        });
    }

    // { message, shared } for the owner of public key q, with one-time
    // number e: the owner's decodeSecret of message gives shared. A
    // RangeError for a public key that is no usable point.
    encodeSecret(q, e) {
        checkNumber(q, "public key");
        checkScalar(e, "one-time number");
        return this.#call((frame) => {
            const message = frame.empty(NUMBER_BYTES);
            const shared = frame.number(e);
            this.#module._VornCrypt_EncodeSecret(frame.number(q), message, shared);
            if (this.#module.HEAPU16[message >> 1] === 0) {
                throw new RangeError("the public key is no usable point");
            }
            return { message: this.#readNumber(message), shared: this.#readNumber(shared) };
        }, true);
    }

    // The shared value of message for private key d. A RangeError for a
    // message outside the group of order ORDER.
    decodeSecret(d, message) {
        checkScalar(d, "private key");
        checkNumber(message, "message");
        return this.#call((frame) => {
            const shared = frame.empty(NUMBER_BYTES);
            this.#module._VornCrypt_DecodeSecret(frame.number(d), frame.number(message), shared);
            if (this.#module.HEAPU16[shared >> 1] === 0) {
                throw new RangeError("the message is no point of the group");
            }
            return this.#readNumber(shared);
        }, true);
    }

    // The text assembleKeys reads back as pair: s, then r, each as the word
    // count 10 and sixteen words of four hex digits, least significant word
    // first, in lower case.
    pairText(pair) {
        checkPair(pair);
        return pairTextOf(pair);
    }

    // { r, s } read from pair text, or null when it holds no pair.
    assembleKeys(text) {
        const bytes = textBytes(text, "pair text");
        return this.#call((frame) => {
            const pair = frame.empty(PAIR_BYTES);
            if (this.#module._AssembleKeys(pair, frame.text(bytes)) !== 1) return null;
            return this.#readPair(pair);
        });
    }

    // Whether keyText, as a customer typed it (dashes, spaces, line breaks,
    // either case), is a key for name under publicKey. False for anything
    // malformed, and for a name the encoding cannot represent, for which no
    // key was ever issued; an encoding not known here is the caller's
    // mistake and throws.
    checkKey(publicKey, name, keyText, { encoding = "utf-8" } = {}) {
        checkEncoding(encoding);
        if (name === null || name === undefined) return false;
        if (typeof keyText !== "string" && !(keyText instanceof Uint8Array)) return false;
        if (!passes(() => checkNumber(publicKey, "public key"))) return false;
        try {
            const crc = this.calcUserCrc(name, { encoding });
            return this.verify(publicKey, crc, this.assembleKeys(this.cookKey(keyText)));
        } catch (error) {
            if (error instanceof RangeError) return false; // unencodable, a zero character, too long
            throw error;
        }
    }

    // A fresh key for name: 132 hex digits, or in groups of group digits
    // joined by dashes, for printing and typing.
    issueKey(privateKey, name, { encoding = "utf-8", group } = {}) {
        checkScalar(privateKey, "private key");
        const crc = this.calcUserCrc(name, { encoding });
        return grouped(pairTextOf(this.signFresh(privateKey, crc)), group);
    }
}
