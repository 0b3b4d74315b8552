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
// RangeError, a value of the wrong type a TypeError. Public keys are also
// taken as hex text, as the tool prints them. Names are strings, encoded
// as UTF-8 unless an encoding is named, or Uint8Array bytes passed as they
// are; they may hold no zero character, and a string must be valid Unicode.
//
// The module and the random source are imported by condition (the
// package's "imports"): browsers get a module without node's paths.
import createVornCryptModule from "#module";
import webCrypto from "#web-crypto";
import { platformId as thisPlatformId } from "#machine";
import { checkEncoding, encodeInPage, isUtf8 } from "./code_pages.js";

export { ENCODINGS } from "./code_pages.js";

// n, the order of the base point: a 241-bit prime.
export const ORDER = 0x1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111n;

const WORDS = 16; // a number below 2^256 fills at most 16 of the 18 value words
const NUMBER_BYTES = 38;
const PAIR_BYTES = 2 * NUMBER_BYTES;
const TOP = 1n << BigInt(16 * WORDS);

// The stack below a caller's records that is cleared after each call that
// held a secret, so that no temporary of it stays in the module's memory.
// The library's frames reach about 2 KB deep; the rest is room to spare.
const SECRET_STACK_BYTES = 16 * 1024;

// Texts cross on the module's stack, which has 5 MB; no name or key comes
// near this.
const TEXT_LIMIT = 64 * 1024;

// The bytes of a cooked name the checksum counts; past them names share
// keys.
const COUNTED_NAME_BYTES = 79;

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

// A public key: a BigInt, or hex text as the tool prints it (either case,
// leading zeros allowed).
function publicKeyOf(value) {
    if (typeof value === "string") {
        const digits = value.replace(/^0+(?=.)/, "");
        if (!/^[0-9a-fA-F]{1,64}$/.test(digits)) {
            throw new RangeError("public key text must be a hex number of at most 64 digits");
        }
        return BigInt("0x" + digits);
    }
    if (typeof value !== "bigint") {
        throw new TypeError(`public key must be a BigInt or hex text, not ${describe(value)}`);
    }
    checkNumber(value, "public key");
    return value;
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

// The options object of a call, checked for names it does not take: a
// misspelt "encoding" would otherwise issue a UTF-8 key unnoticed.
function optionsOf(options, names) {
    if (options === undefined) return {};
    if (typeof options !== "object" || options === null) {
        throw new TypeError(`options must be an object, not ${describe(options)}`);
    }
    for (const name of Object.keys(options)) {
        if (!names.includes(name)) {
            throw new TypeError(`there is no option '${name}'; the options are ${names.join(", ")}`);
        }
    }
    return options;
}

// A string's first lone surrogate: UTF-16 that is no Unicode text, which
// TextEncoder would quietly turn into U+FFFD, and so into another name.
function loneSurrogate(text) {
    return /[\ud800-\udfff]/u.exec(text);
}

function textBytes(text, what, encoding = "utf-8") {
    let bytes;
    if (typeof text === "string") {
        checkEncoding(encoding);
        const lone = loneSurrogate(text);
        if (lone !== null) {
            const code = lone[0].charCodeAt(0).toString(16).toUpperCase();
            throw new RangeError(
                `${what} is not valid Unicode: a lone surrogate U+${code} at index ${lone.index}`);
        }
        bytes = isUtf8(encoding) ? new TextEncoder().encode(text) : encodeInPage(text, encoding);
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
    if (!Number.isInteger(group)) {
        const given = typeof group === "number" ? group : describe(group);
        throw new TypeError(`group must be a whole number, not ${given}`);
    }
    if (group < 1) throw new RangeError(`group must be at least 1, not ${group}`);
    const groups = [];
    for (let at = 0; at < text.length; at += group) groups.push(text.slice(at, at + group));
    return groups.join("-");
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
    calcUserCrc(name, options) {
        const { encoding = "utf-8" } = optionsOf(options, ["encoding"]);
        const bytes = textBytes(name, "name", encoding);
        return this.#call((frame) => BigInt(this.#module._CalcUserCRC(frame.text(bytes)) >>> 0));
    }

    // The bytes the checksum sees: the name without spaces, A-Z lowered,
    // cut to the 79 bytes that count.
    cookText(name, options) {
        const { encoding = "utf-8" } = optionsOf(options, ["encoding"]);
        return this.#cooked(textBytes(name, "name", encoding)).slice(0, COUNTED_NAME_BYTES);
    }

    // The whole cooked name, also past the bytes that count.
    #cooked(bytes) {
        return this.#call((frame) => {
            const size = bytes.length + 1;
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
        let publicKey;
        if (!passes(() => (publicKey = publicKeyOf(q))) || !passes(() => checkPair(pair))) {
            return false;
        }
        return this.#call((frame) =>
            this.#module._VornCrypt_Verify(frame.number(publicKey), frame.number(m), frame.pair(pair)) === 1);
    }

    // The value pair signs under q: m for a genuine signature of an m below
    // ORDER. A RangeError for a public key that is no usable point.
    recover(publicKey, pair) {
        const q = publicKeyOf(publicKey);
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
    encodeSecret(publicKey, e) {
        const q = publicKeyOf(publicKey);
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
    // malformed, and for a name the encoding cannot represent or that is
    // no valid Unicode, for which no key was ever issued; options or an
    // encoding not known here are the caller's mistake and throw.
    checkKey(publicKey, name, keyText, options) {
        const { encoding = "utf-8" } = optionsOf(options, ["encoding"]);
        checkEncoding(encoding);
        if (name === null || name === undefined) return false;
        if (typeof keyText !== "string" && !(keyText instanceof Uint8Array)) return false;
        let q;
        if (!passes(() => (q = publicKeyOf(publicKey)))) return false;
        try {
            const crc = this.calcUserCrc(name, { encoding });
            return this.verify(q, crc, this.assembleKeys(this.cookKey(keyText)));
        } catch (error) {
            // unencodable, not Unicode, a zero character, too long
            if (error instanceof RangeError) return false;
            throw error;
        }
    }

    // A fresh key for name: 132 hex digits, or in groups of group digits
    // joined by dashes, for printing and typing. A name that cooks to
    // nothing is refused, since all such names would share one key; one
    // past the 79 cooked bytes that count is issued with a warning, to
    // onWarning when given, else to console.warn.
    issueKey(privateKey, name, options) {
        const { encoding = "utf-8", group, onWarning = (message) => console.warn(message) } =
            optionsOf(options, ["encoding", "group", "onWarning"]);
        checkScalar(privateKey, "private key");
        if (typeof onWarning !== "function") {
            throw new TypeError(`onWarning must be a function, not ${describe(onWarning)}`);
        }
        const bytes = textBytes(name, "name", encoding);
        const cooked = this.#cooked(bytes).length;
        if (cooked === 0) {
            throw new RangeError("the name is empty once its spaces are dropped, so it has no key");
        }
        const key = grouped(pairTextOf(this.signFresh(privateKey, this.calcUserCrc(bytes))), group);
        if (cooked > COUNTED_NAME_BYTES) {
            onWarning(`only the first ${COUNTED_NAME_BYTES} bytes of the cooked name count, ` +
                "so every name that shares them shares the key");
        }
        return key;
    }

    // The pair typed text holds, cooked as a key is, when it could verify
    // for some value: what verify requires of it beside the value,
    // 1 <= r < ORDER and s < ORDER. null otherwise.
    #signaturePair(text) {
        const pair = this.assembleKeys(this.cookKey(text));
        if (pair === null || pair.r === 0n || pair.r >= ORDER || pair.s >= ORDER) return null;
        return pair;
    }

    // License keys (docs/licenses.md): keys whose signed value carries a
    // license, bound by a digest (Web Crypto's SHA-256) to the whole cooked
    // name, so both functions are async.

    // The license keyText carries for name under publicKey (a BigInt or hex
    // text), with its status
    // on today (a Date, whose local calendar day counts, or "YYYY-MM-DD";
    // the host clock's local date unless given) given the revoked serials.
    // null for anything that is no genuine license of this version for this
    // name: a plain key (checkKey checks those), malformed text or public
    // key, a license of a version this package does not know, or a name the
    // encoding cannot represent. A today or encoding of no use throws.
    async checkLicense(publicKey, name, keyText, options) {
        const { encoding = "utf-8", today, revoked = [] } = optionsOf(options, ["encoding", "today", "revoked"]);
        checkEncoding(encoding);
        const day = dayNumber(today ?? new Date(), "today");
        const revokedSerials = new Set(revoked);
        if (name === null || name === undefined) return null;
        if (typeof keyText !== "string" && !(keyText instanceof Uint8Array)) return null;
        let q;
        if (!passes(() => (q = publicKeyOf(publicKey)))) return null;
        let cooked;
        let value;
        try {
            const bytes = textBytes(name, "name", encoding);
            cooked = this.#cooked(bytes);
            const pair = this.#signaturePair(keyText);
            if (pair === null) return null;
            value = this.recover(q, pair);
        } catch (error) {
            if (error instanceof RangeError) return null; // unencodable, a zero character, no point
            throw error;
        }
        // The top byte of 240 bits is the version: a plain key's checksum,
        // below 2^32, has none, and a value of 2^240 or more is neither.
        if (value >> VERSION_SHIFT !== BigInt(LICENSE_VERSION)) return null;
        const bytes = valueBytes(value);
        const fields = bytes.subarray(0, FIELD_BYTES);
        const digest = await digestOf(LICENSE_DOMAIN, fields, cooked);
        let difference = 0;
        digest.forEach((byte, i) => {
            difference |= byte ^ bytes[FIELD_BYTES + i];
        });
        return difference === 0 ? readLicense(fields, day, revokedSerials) : null;
    }

    // A fresh license key for name carrying product (0 .. 65535), serial
    // (0 .. 2^32 - 1), edition (0 .. 255), features (bit numbers 0 .. 15),
    // expires (the last valid day, "YYYY-MM-DD" or a Date, from 1970-01-02
    // to 2149-06-06; null for never) and seats (0 .. 65535). Numbering the
    // serials is the caller's. A RangeError for a field out of range or a
    // name that cooks to nothing.
    async issueLicense(privateKey, name, options) {
        const { product, serial, edition = 0, features = [], expires = null, seats = 1, encoding = "utf-8",
            group } = optionsOf(options, ["product", "serial", "edition", "features", "expires", "seats",
            "encoding", "group"]);
        checkScalar(privateKey, "private key");
        const fields = licenseFields({ product, serial, edition, features, expires, seats });
        const bytes = textBytes(name, "name", encoding);
        const cooked = this.#cooked(bytes);
        if (cooked.length === 0) throw new RangeError("the name cooks to nothing: it gets no license");
        const value = new Uint8Array(VALUE_BYTES);
        value.set(fields);
        value.set(await digestOf(LICENSE_DOMAIN, fields, cooked), FIELD_BYTES);
        let number = 0n;
        for (const byte of value) number = (number << 8n) | BigInt(byte);
        return grouped(pairTextOf(this.signFresh(privateKey, number)), group);
    }

    // Signed revocation lists (docs/licenses.md): the serials the vendor
    // revoked, with the vendor's signature on the list's last line, so that
    // a list that came through anyone's hands is known to be whole. Async,
    // for Web Crypto's SHA-256.

    // The RevocationList that list, a whole list as a Uint8Array or an
    // ArrayBuffer of its bytes or as a string of its UTF-8 (what fetch's
    // text() gives), is under publicKey (a BigInt or hex text): "valid",
    // with its serials, revision and minute; "unsigned" when its last line
    // is no signature line; "invalid" for a signature that fails, a list
    // that is not the one signed, or a public key of no use. A program that
    // expects signed lists refuses unsigned ones too, as whoever can drop a
    // serial can drop the signature line.
    async checkRevocationList(publicKey, list) {
        const bytes = listBytes(list);
        const invalid = new RevocationList("invalid");
        if (bytes === null) return invalid;
        // The signature line ends the list and starts it or follows an LF.
        const bodySize = bytes.length - SIGNATURE_LINE_BYTES;
        if (bodySize < 0 || SIGNATURE_LABEL.some((byte, i) => bytes[bodySize + i] !== byte) ||
            bytes[bytes.length - 1] !== LF || (bodySize > 0 && bytes[bodySize - 1] !== LF)) {
            return new RevocationList("unsigned");
        }
        const digits = bytes.subarray(bodySize + SIGNATURE_LABEL.length, bytes.length - 1);
        let q;
        if (!digits.every(isLowerHex) || !passes(() => (q = publicKeyOf(publicKey)))) return invalid;
        let value;
        try {
            const pair = this.#signaturePair(digits);
            if (pair === null) return invalid;
            value = this.recover(q, pair);
        } catch (error) {
            if (error instanceof RangeError) return invalid; // no point
            throw error;
        }
        // The top byte of 240 bits is the kind: a list's is no license's
        // version, and a value of 2^240 or more has none.
        if (value >> VERSION_SHIFT !== BigInt(LIST_KIND)) return invalid;
        const signed = valueBytes(value);
        const head = new DataView(signed.buffer, 0, FIELD_BYTES);
        const body = bytes.subarray(0, bodySize);
        const digest = await digestOf(LIST_DOMAIN, signed.subarray(0, FIELD_BYTES), body);
        const serials = listSerials(body);
        if (head.getUint8(13) !== 0 || digest.some((byte, i) => byte !== signed[FIELD_BYTES + i]) ||
            serials === null || serials.length !== head.getUint32(5)) {
            return invalid;
        }
        return new RevocationList("valid", serials, head.getUint32(1), head.getUint32(9));
    }

    // Activation tokens (docs/licenses.md): the key server's signature that
    // a license holds a seat on one machine until its lease ends, checked
    // offline at every start beside the license. Async, for Web Crypto's
    // SHA-256.

    // The Activation that token, as stored or typed, is for name, the
    // license key keyText and machine (an id as machineId gives it: 64 hex
    // digits, or its 32 bytes) under publicKey, at now (a Date or
    // "YYYY-MM-DDTHH:MMZ"; the host clock's unless given): "valid" before
    // its lease's end, "lease_ended" at it and after, "invalid" for anything
    // else, a token moved to another machine, name or key, a public key of
    // no use or a name the encoding cannot hold among them. It binds the
    // license key but does not check it: checkLicense gives the license's
    // own fields, expiry and revocation. A machine id, now, encoding or
    // options of no use are the program's mistake and throw.
    async checkActivation(publicKey, name, keyText, machine, token, options) {
        const { encoding = "utf-8", now } = optionsOf(options, ["encoding", "now"]);
        checkEncoding(encoding);
        const minute = minuteOf(now ?? new Date(), "now");
        const machineBytes = machineIdBytes(machine);
        const isText = (text) => typeof text === "string" || text instanceof Uint8Array;
        if (name === null || name === undefined || !isText(keyText) || !isText(token)) return INVALID_ACTIVATION;
        let q;
        if (!passes(() => (q = publicKeyOf(publicKey)))) return INVALID_ACTIVATION;
        let cooked;
        let pair;
        let keyPair;
        let value;
        try {
            cooked = this.#cooked(textBytes(name, "name", encoding));
            pair = this.#signaturePair(token);
            keyPair = this.#signaturePair(keyText);
            if (pair === null || keyPair === null) return INVALID_ACTIVATION;
            value = this.recover(q, pair);
        } catch (error) {
            if (error instanceof RangeError) return INVALID_ACTIVATION; // unencodable, a zero character, no point
            throw error;
        }
        // The top byte of 240 bits is the kind, no license's version, and a
        // value of 2^240 or more has none; three bytes after the fields are
        // zero.
        if (value >> VERSION_SHIFT !== BigInt(TOKEN_KIND)) return INVALID_ACTIVATION;
        const bytes = valueBytes(value);
        if ((bytes[11] | bytes[12] | bytes[13]) !== 0) return INVALID_ACTIVATION;
        const tail = new Uint8Array(3 * 32 + cooked.length);
        tail.set(numberBytes(keyPair.r));
        tail.set(numberBytes(keyPair.s), 32);
        tail.set(machineBytes, 64);
        tail.set(cooked, 96);
        const digest = await digestOf(TOKEN_DOMAIN, bytes.subarray(0, FIELD_BYTES), tail);
        let difference = 0;
        digest.forEach((byte, i) => {
            difference |= byte ^ bytes[FIELD_BYTES + i];
        });
        if (difference !== 0) return INVALID_ACTIVATION;
        const head = new DataView(bytes.buffer, 0, FIELD_BYTES);
        const leaseEnd = head.getUint32(7);
        return activation(minute < leaseEnd ? "valid" : "lease_ended", head.getUint32(1), head.getUint16(5),
            leaseEnd, pairTextOf(pair));
    }

    // Online activation: the key server's routes through fetch. The server
    // counts a license's seats and signs a token for the machine.

    // Activates the license (name, as text, and its key) on machine with the
    // key server at url (its address, as "https://keys.example.com"): POST
    // /v1/activations. The same machine again renews its own seat. The token
    // that comes back is checked here as checkActivation checks it, under
    // publicKey, and must be valid; store (an async function) is then given
    // its text, to keep where the program keeps it. Resolves to the
    // Activation. Rejects with a SeatsFullError when every seat is held, an
    // ActivationRefusedError for any other refusal, with the server's
    // status and cause, an Error for an answer that is no valid token for
    // this license and machine, and fetch's TypeError when the server
    // cannot be reached. signal bounds the request (15 s unless given).
    async activate(url, publicKey, name, keyText, machine, options) {
        const { encoding = "utf-8", store, signal } = optionsOf(options, ["encoding", "store", "signal"]);
        if (store !== undefined && typeof store !== "function") {
            throw new TypeError(`store must be a function, not ${describe(store)}`);
        }
        const reply = await activationCall(url, "POST", activationBody(name, encoding, keyText, machine), signal);
        if (typeof reply.token !== "string") throw new Error("the key server's answer holds no token");
        const found = await this.checkActivation(publicKey, name, keyText, machine, reply.token, { encoding });
        if (found.status !== "valid") {
            throw new Error(`the key server's token is ${found.status} for this license and machine: ` +
                "it is not this vendor's server, or the clock is wrong");
        }
        if (store !== undefined) await store(found.token);
        return found;
    }

    // Frees the seat machine holds with the key server at url: DELETE
    // /v1/activations, with the machine's token (one whose lease ended
    // serves too) as its proof. Resolves to the seat freed, or null when the
    // machine held none. The token stays valid offline until its lease
    // ends; the server limits how many seats a license frees so (an
    // ActivationRefusedError, its error "churn_limit").
    async deactivate(url, name, keyText, machine, token, options) {
        const { encoding = "utf-8", signal } = optionsOf(options, ["encoding", "signal"]);
        if (typeof token !== "string") throw new TypeError(`token must be a string, not ${describe(token)}`);
        const body = { ...activationBody(name, encoding, keyText, machine), token };
        const reply = await activationCall(url, "DELETE", body, signal);
        return reply.freed === true ? reply.seat : null;
    }
}

const LICENSE_VERSION = 1;
const VALUE_BYTES = 30; // 240 bits: a value below ORDER holds them all
const FIELD_BYTES = 14; // the version and the fields; the digest follows
const VERSION_SHIFT = BigInt(8 * (VALUE_BYTES - 1));
const LICENSE_DOMAIN = new TextEncoder().encode("VornCrypt license\0");
const DAY_MILLISECONDS = 86400000;

// The first 16 bytes of SHA-256 over a domain text, the head of a value
// and its tail: a license's fields and cooked name, a list's head and body.
async function digestOf(domain, head, tail) {
    const message = new Uint8Array(domain.length + head.length + tail.length);
    message.set(domain);
    message.set(head, domain.length);
    message.set(tail, domain.length + head.length);
    const digest = await webCrypto.subtle.digest("SHA-256", message);
    return new Uint8Array(digest, 0, VALUE_BYTES - FIELD_BYTES);
}

function valueBytes(value) {
    const bytes = new Uint8Array(VALUE_BYTES);
    for (let i = VALUE_BYTES - 1, rest = value; i >= 0; i--, rest >>= 8n) bytes[i] = Number(rest & 0xffn);
    return bytes;
}

// Days since 1970-01-01 of a Date's local calendar day or of "YYYY-MM-DD".
function dayNumber(day, what) {
    if (day instanceof Date) {
        if (Number.isNaN(day.getTime())) throw new RangeError(`${what} is an invalid Date`);
        return Date.UTC(day.getFullYear(), day.getMonth(), day.getDate()) / DAY_MILLISECONDS;
    }
    if (typeof day !== "string") throw new TypeError(`${what} must be a Date or "YYYY-MM-DD"`);
    const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
    const time = parts && Date.UTC(Number(parts[1]), Number(parts[2]) - 1, Number(parts[3]));
    if (!parts || new Date(time).toISOString().slice(0, 10) !== day) {
        throw new RangeError(`${what} must be a day, "YYYY-MM-DD", not "${day}"`);
    }
    return time / DAY_MILLISECONDS;
}

function isoDay(dayNumber) {
    return new Date(dayNumber * DAY_MILLISECONDS).toISOString().slice(0, 10);
}

function licenseField(value, bits, what) {
    if (!Number.isInteger(value)) throw new TypeError(`${what} must be an integer, not ${describe(value)}`);
    if (value < 0 || value >= 2 ** bits) throw new RangeError(`${what} must lie in 0 .. ${2 ** bits - 1}`);
    return value;
}

// The version and the fields, big-endian, as the value's first bytes.
function licenseFields({ product, serial, edition, features, expires, seats }) {
    let featureBits = 0;
    for (const feature of features) featureBits |= 1 << licenseField(feature, 4, "a feature");
    const expiry = expires === null ? 0 : dayNumber(expires, "expires");
    if (expires !== null && (expiry < 1 || expiry > 0xffff)) {
        throw new RangeError("expires must lie in 1970-01-02 .. 2149-06-06");
    }
    const fields = new DataView(new ArrayBuffer(FIELD_BYTES));
    fields.setUint8(0, LICENSE_VERSION);
    fields.setUint16(1, licenseField(product, 16, "product"));
    fields.setUint8(3, licenseField(edition, 8, "edition"));
    fields.setUint16(4, featureBits);
    fields.setUint16(6, expiry);
    fields.setUint16(8, licenseField(seats, 16, "seats"));
    fields.setUint32(10, licenseField(serial, 32, "serial"));
    return new Uint8Array(fields.buffer);
}

// A genuine license's fields and its status on day: revocation outranks
// expiry. daysLeft is 0 on the last valid day, negative once expired, null
// for never. The checker only reports: what an expired license still
// allows is the program's choice.
function readLicense(bytes, day, revoked) {
    const fields = new DataView(bytes.buffer, bytes.byteOffset, FIELD_BYTES);
    const featureBits = fields.getUint16(4);
    const expiry = fields.getUint16(6);
    const serial = fields.getUint32(10);
    const daysLeft = expiry === 0 ? null : expiry - day;
    const expired = daysLeft !== null && daysLeft < 0;
    return Object.freeze({
        product: fields.getUint16(1),
        edition: fields.getUint8(3),
        features: Object.freeze([...Array(16).keys()].filter((bit) => (featureBits >> bit) & 1)),
        expires: expiry === 0 ? null : isoDay(expiry),
        seats: fields.getUint16(8),
        serial,
        status: revoked.has(serial) ? "revoked" : expired ? "expired" : "valid",
        daysLeft,
        expired,
    });
}

const LIST_KIND = 0x80; // byte 0 of a list's value; no license version
const LIST_DOMAIN = new TextEncoder().encode("VornCrypt revocation list\0");
const SIGNATURE_LABEL = new TextEncoder().encode("# signature ");
const SIGNATURE_LINE_BYTES = SIGNATURE_LABEL.length + 132 + 1; // the pair text and LF
const [LF, CR, SPACE, HASH, DIGIT_0] = new TextEncoder().encode("\n\r #0");
const isLowerHex = (byte) => (byte >= DIGIT_0 && byte <= DIGIT_0 + 9) || (byte >= 0x61 && byte <= 0x66);

// A revocation list as checkRevocationList found it. Only a valid list has
// serials (in the list's order), a revision and a minute, the minutes from
// 1970-01-01 00:00 UTC to when it was made, and made, that time as
// "YYYY-MM-DDTHH:MMZ". A program that keeps the revision of the last list it
// took can refuse an older one served again. The list is the serials it
// revokes, so checkLicense takes it as its revoked; iterating one that is
// not valid throws a RangeError, so that a list that failed its check never
// revokes nothing by mistake.
class RevocationList {
    constructor(status, serials = [], revision = null, minute = null) {
        this.status = status;
        this.serials = Object.freeze(serials);
        this.revision = revision;
        this.minute = minute;
        this.made = minute === null ? null : minuteText(minute);
        Object.freeze(this);
    }

    [Symbol.iterator]() {
        if (this.status !== "valid") {
            throw new RangeError(
                `the revocation list is ${this.status}, so it says nothing of which serials are revoked`);
        }
        return this.serials[Symbol.iterator]();
    }
}

// A list's bytes, or null for a string that is no Unicode text and so no
// list's UTF-8.
function listBytes(list) {
    if (list instanceof Uint8Array) return list;
    if (list instanceof ArrayBuffer) return new Uint8Array(list);
    if (typeof list === "string") return loneSurrogate(list) === null ? new TextEncoder().encode(list) : null;
    throw new TypeError(`a revocation list must be a Uint8Array, an ArrayBuffer or a string, not ${describe(list)}`);
}

// The serials of a list's body (none, or lines each ended by LF), as every
// reader of revocation lists takes them: each line a decimal serial below
// 2^32 of at most 10 digits, blank, or a comment from "#" on, and perhaps
// spaces and CR before its LF. null when a line is none of these.
function listSerials(body) {
    const serials = [];
    for (let at = 0; at < body.length;) {
        const end = body.indexOf(LF, at);
        let last = end;
        while (last > at && (body[last - 1] === SPACE || body[last - 1] === CR)) last--;
        if (last > at && body[at] !== HASH) {
            if (last - at > 10) return null;
            let serial = 0;
            for (let i = at; i < last; i++) {
                if (body[i] < DIGIT_0 || body[i] > DIGIT_0 + 9) return null;
                serial = serial * 10 + body[i] - DIGIT_0;
            }
            if (serial > 0xffffffff) return null;
            serials.push(serial);
        }
        at = end + 1;
    }
    return serials;
}

// "YYYY-MM-DDTHH:MMZ" of a minute from 1970-01-01 00:00 UTC, with a sign and
// six digits of year past 9999.
function minuteText(minute) {
    return new Date(minute * 60000).toISOString().replace(/:00\.000Z$/, "Z");
}

// The minute of a Date, or of "YYYY-MM-DDTHH:MMZ", from 1970-01-01 00:00 UTC.
function minuteOf(time, what) {
    if (time instanceof Date) {
        if (Number.isNaN(time.getTime())) throw new RangeError(`${what} is an invalid Date`);
        return Math.floor(time.getTime() / 60000);
    }
    if (typeof time !== "string") throw new TypeError(`${what} must be a Date or "YYYY-MM-DDTHH:MMZ"`);
    const milliseconds = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}Z$/.test(time) ? Date.parse(time) : NaN;
    if (Number.isNaN(milliseconds) || minuteText(milliseconds / 60000) !== time) {
        throw new RangeError(`${what} must be a minute, "YYYY-MM-DDTHH:MMZ", not "${time}"`);
    }
    return milliseconds / 60000;
}

const TOKEN_KIND = 0x81; // byte 0 of a token's value; no license version
const TOKEN_DOMAIN = new TextEncoder().encode("VornCrypt activation token\0");
const MACHINE_DOMAIN = new TextEncoder().encode("VornCrypt machine id\0");
const MACHINE_ID_BYTES = 32;

// A token as checkActivation found it. A genuine one ("valid" or
// "lease_ended") says the license's serial, the seat it holds, leaseEnd, the
// minute its lease ends, counted from 1970-01-01 00:00 UTC (the first
// minute in which it no longer holds), leaseEnds, that minute as
// "YYYY-MM-DDTHH:MMZ", and token, its text as pair text, to store or send.
// What a program does once the lease has ended (ask the server again, allow
// a grace period, refuse) is its own choice.
function activation(status, serial = null, seat = null, leaseEnd = null, token = null) {
    return Object.freeze({ status, serial, seat, leaseEnd, leaseEnds: leaseEnd === null ? null : minuteText(leaseEnd),
        token });
}

const INVALID_ACTIVATION = activation("invalid");

// A number below 2^256 as 32 bytes, most significant first.
function numberBytes(number) {
    const bytes = new Uint8Array(32);
    for (let i = 31, rest = number; i >= 0; i--, rest >>= 8n) bytes[i] = Number(rest & 0xffn);
    return bytes;
}

// A machine's id given as 64 hex digits (either case) or its 32 bytes.
function machineIdBytes(machine) {
    if (typeof machine === "string") {
        if (!/^[0-9a-fA-F]{64}$/.test(machine)) throw new RangeError("a machine id is 64 hex digits");
        return Uint8Array.from(machine.match(/../g), (pair) => parseInt(pair, 16));
    }
    if (!(machine instanceof Uint8Array)) {
        throw new TypeError(`a machine id is hex text or a Uint8Array, not ${describe(machine)}`);
    }
    if (machine.length !== MACHINE_ID_BYTES) throw new RangeError(`a machine id is ${MACHINE_ID_BYTES} bytes`);
    return machine;
}

// This machine's id for product (0 .. 65535), as 64 lower-case hex digits:
// SHA-256 over a domain text, the product and the platform's own id, so
// that each product sees an id of its own and the platform's never leaves
// the machine. In node the platform's id is the first line of
// /etc/machine-id (or of /var/lib/dbus/machine-id when that has none) on
// Linux, and the registry's MachineGuid on Windows; a browser has none, and
// rejects. With platformId (a string, as UTF-8, or bytes), the id of the
// program's own text in the platform's place: a container's, a
// deployment's, a user account's, whatever a seat means to it.
export async function machineId(product, options) {
    const { platformId } = optionsOf(options, ["platformId"]);
    licenseField(product, 16, "product");
    let id;
    if (platformId === undefined) {
        id = await thisPlatformId();
        if (id === null) {
            throw new Error("this host has no machine id of its platform's: pass the program's own as platformId");
        }
    } else if (typeof platformId === "string") {
        if (loneSurrogate(platformId) !== null) throw new RangeError("platformId is not valid Unicode");
        id = new TextEncoder().encode(platformId);
    } else if (platformId instanceof Uint8Array) {
        id = platformId;
    } else {
        throw new TypeError(`platformId must be a string or a Uint8Array, not ${describe(platformId)}`);
    }
    const message = new Uint8Array(MACHINE_DOMAIN.length + 2 + id.length);
    message.set(MACHINE_DOMAIN);
    new DataView(message.buffer).setUint16(MACHINE_DOMAIN.length, product);
    message.set(id, MACHINE_DOMAIN.length + 2);
    const digest = new Uint8Array(await webCrypto.subtle.digest("SHA-256", message));
    return [...digest].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

// The key server refused an activation or a deactivation: status is the
// HTTP status, error the server's cause ("license_expired", "churn_limit",
// ...; null when its answer held none), reply the whole answer (an object;
// empty when it held no JSON).
export class ActivationRefusedError extends Error {
    constructor(status, reply) {
        super(`the key server refused with ${status} ${reply.error ?? "and no cause"}`);
        this.name = "ActivationRefusedError";
        this.status = status;
        this.error = typeof reply.error === "string" ? reply.error : null;
        this.reply = reply;
    }
}

// Every seat of the license is held: seats is their number and active how
// many are held now. A seat comes free when a machine deactivates or its
// lease runs out.
export class SeatsFullError extends ActivationRefusedError {
    constructor(status, reply) {
        super(status, reply);
        this.name = "SeatsFullError";
        this.seats = reply.seats;
        this.active = reply.active;
    }
}

// The members every activation call sends: the name as text, its encoding,
// the key and the machine's id.
function activationBody(name, encoding, keyText, machine) {
    if (typeof name !== "string") throw new TypeError(`the key server takes the name as a string, not ${describe(name)}`);
    if (typeof keyText !== "string") throw new TypeError(`keyText must be a string, not ${describe(keyText)}`);
    checkEncoding(encoding);
    const bytes = machineIdBytes(machine);
    return { name, encoding, key: keyText, machine: [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("") };
}

// The JSON object the key server at url answers to body on the activation
// route; an ActivationRefusedError for a refusal.
async function activationCall(url, method, body, signal = AbortSignal.timeout(15000)) {
    if (typeof url !== "string" && !(url instanceof URL)) throw new TypeError(`url must be a string or a URL, not ${describe(url)}`);
    const base = String(url);
    const response = await fetch(new URL("v1/activations", base.endsWith("/") ? base : base + "/"), {
        method, body: JSON.stringify(body), headers: { "content-type": "application/json" }, signal,
    });
    let reply;
    try {
        reply = JSON.parse(await response.text());
    } catch (error) {
        if (!(error instanceof SyntaxError)) throw error;
        reply = null;
    }
    const object = typeof reply === "object" && reply !== null && !Array.isArray(reply) ? reply : null;
    if (response.ok) {
        if (object === null) throw new Error("the key server's answer is no JSON object");
        return object;
    }
    if (response.status === 409 && object?.error === "seats_full") throw new SeatsFullError(response.status, object);
    throw new ActivationRefusedError(response.status, object ?? {});
}
