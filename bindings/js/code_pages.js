// The single-byte code pages names may be encoded in, each read as the
// tool reads it through iconv: a name encoded here has the bytes the tool
// gives it, and a character the tool refuses is refused here.
//
// The pages come from the host's TextDecoder, which follows the web's
// tables. Where those differ from iconv they are corrected:
// - the web reads the bytes a Windows page leaves undefined as the C1
//   controls U+0080..U+009F, and some as private-use characters; both are
//   undefined bytes here;
// - the web reads ISO-8859-1, -9 and -11 and ASCII as the Windows pages
//   that extend them; here their bytes 0x80..0x9F are the C1 controls, as
//   in the ISO pages, and ASCII ends at 0x7F;
// - at a few bytes the web's tables, or a host's, differ from iconv's
//   (AS_ICONV_READS); some hosts' TextDecoder reads windows-1252 as
//   Latin-1, so its row 0x80..0x9F is spelled out.
// The Mac pages are left out: iconv and the web disagree on a byte of each.

// windows-1252's row 0x80..0x9F, null for the bytes it leaves undefined.
const WINDOWS_1252_ROW = [
    0x20ac, null, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, null, 0x017d, null,
    null, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, null, 0x017e, 0x0178,
];

// The web's single-byte pages, by the names TextDecoder gives them, and
// the ISO pages it reads as Windows ones.
const WEB_PAGES = [
    "ibm866", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6",
    "iso-8859-7", "iso-8859-8", "iso-8859-8-i", "iso-8859-10", "iso-8859-13", "iso-8859-14",
    "iso-8859-15", "iso-8859-16", "koi8-r", "koi8-u", "windows-874", "windows-1250",
    "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258",
];
const ISO_READ_AS_WINDOWS = ["iso-8859-1", "iso-8859-9", "iso-8859-11"];
const ASCII_LABELS = ["ascii", "us-ascii", "ansi_x3.4-1968"];

// Bytes where iconv's table differs from the web's or some host's: iconv's
// character, or null where it leaves the byte undefined. (The web's KOI8-U
// is KOI8-RU, with ў and Ў.)
const AS_ICONV_READS = {
    "windows-1252": Object.fromEntries(WINDOWS_1252_ROW.map((code, i) => [0x80 + i, code])),
    "windows-1253": { 0xaa: null },
    "windows-1255": { 0xca: null },
    "koi8-u": { 0xae: 0x255d, 0xbe: 0x256c },
};

// Every encoding a name may be given in on this host, by its plain name:
// UTF-8 first, then the code pages its TextDecoder knows. ISO-8859-8-I,
// ISO-8859-8's bytes under another name, is taken but not listed: iconv,
// and so the tool, knows it not.
export const ENCODINGS = Object.freeze([
    "utf-8",
    ...[...WEB_PAGES, ...ISO_READ_AS_WINDOWS]
        .filter((name) => name !== "iso-8859-8-i" && knownToHost(name))
        .sort((a, b) => a.localeCompare(b, "en", { numeric: true })),
]);

function knownToHost(label) {
    try {
        new TextDecoder(label);
        return true;
    } catch {
        return false;
    }
}

// The label's character for each byte, or "" for an undefined byte.
function charactersOf(label) {
    let decoder;
    try {
        decoder = new TextDecoder(label, { fatal: true });
    } catch {
        throw new RangeError(`encoding '${label}' is not known here`);
    }
    const page = decoder.encoding;
    if (page === "utf-8" || !WEB_PAGES.includes(page)) {
        throw new RangeError(`encoding '${label}' is not a single-byte code page: ` +
            "names are encoded as UTF-8 or in a single-byte code page such as windows-1252");
    }
    const windowsNumber = page.startsWith("windows-") ? page.slice("windows-".length) : null;
    const windowsLabels = [page, `cp${windowsNumber}`, `x-cp${windowsNumber}`, "dos-874"];
    const readsIso = windowsNumber !== null && !windowsLabels.includes(label);
    const characters = [];
    for (let byte = 0; byte < 256; byte++) {
        let character;
        if (ASCII_LABELS.includes(label) && byte >= 0x80) {
            character = "";
        } else if (readsIso && byte >= 0x80 && byte < 0xa0) {
            character = String.fromCharCode(byte);
        } else if (AS_ICONV_READS[page]?.[byte] !== undefined) {
            const code = AS_ICONV_READS[page][byte];
            character = code === null ? "" : String.fromCharCode(code);
        } else {
            character = decoded(decoder, byte);
            const code = character.codePointAt(0);
            const control = windowsNumber !== null && code >= 0x80 && code < 0xa0;
            const privateUse = code >= 0xe000 && code < 0xf900;
            if (control || privateUse) character = "";
        }
        characters.push(character);
    }
    return characters;
}

function decoded(decoder, byte) {
    try {
        return decoder.decode(Uint8Array.of(byte));
    } catch {
        return ""; // a byte the web leaves undefined
    }
}

const pages = new Map();

// The byte of each character of the page the label names; a RangeError for
// a label that names none.
function codePage(label) {
    let page = pages.get(label);
    if (page === undefined) {
        page = new Map();
        charactersOf(label).forEach((character, byte) => {
            if (character !== "" && !page.has(character)) page.set(character, byte);
        });
        pages.set(label, page);
    }
    return page;
}

export function isUtf8(encoding) {
    return ["utf-8", "utf8"].includes(encoding.toLowerCase());
}

// Throws for an encoding that is no string, or no encoding known here.
export function checkEncoding(encoding) {
    if (typeof encoding !== "string") {
        throw new TypeError(`encoding must be a string, not ${encoding === null ? "null" : typeof encoding}`);
    }
    if (!isUtf8(encoding)) codePage(encoding.toLowerCase());
}

// The text's bytes in the code page; a RangeError naming the first
// character the page has no byte for.
export function encodeInPage(text, encoding) {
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
