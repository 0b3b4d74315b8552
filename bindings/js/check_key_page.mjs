// The script of check-key.html: reads the vendor's public key, the name,
// its encoding and the key as typed, and says whether the key was issued
// for that name; for a license key, also what the license carries. What the page shows is worked out from the form in views
// (the verdict, the details), each a function of the form alone, so that
// a view can be added beside them.
import { ENCODINGS, VornCrypt } from "./index.js";

const field = (id) => document.getElementById(id);
const hexBytes = (bytes) => [...bytes].map((b) => b.toString(16).padStart(2, "0")).join(" ");

// The encodings support staff meet most come first, said in plain words.
const DESCRIBED = {
    "utf-8": "UTF-8 (most programs today, and the vorncrypt tool's default)",
    "windows-1252": "windows-1252 (older Windows programs in Western Europe and the Americas)",
    "iso-8859-1": "ISO-8859-1 (Latin-1)",
};
const COMMON = Object.keys(DESCRIBED).filter((encoding) => ENCODINGS.includes(encoding));
const OFFERED = [...COMMON, ...ENCODINGS.filter((encoding) => !COMMON.includes(encoding))];

function fillEncodings(select) {
    for (const encoding of OFFERED) select.add(new Option(DESCRIBED[encoding] ?? encoding, encoding));
}

// The key the page was built with, else the one its address names
// (check-key.html#public=HEX), else none: the page never offers a key of
// its own.
function startingPublicKey() {
    const input = field("public-key");
    const source = field("public-key-source");
    const fromAddress = new URLSearchParams(location.hash.slice(1)).get("public");
    if (input.value !== "") {
        source.textContent = "This page was built with this key.";
    } else if (fromAddress) {
        input.value = fromAddress;
        source.textContent = "This key came from the page's address: make sure it is your company's.";
    } else {
        source.textContent = "Paste the key that vorncrypt pubkey prints, or open this page as " +
            "check-key.html#public=KEY.";
    }
}

function formState() {
    return {
        publicKey: field("public-key").value.trim(),
        name: field("name").value,
        encoding: field("encoding").value,
        key: field("key").value,
    };
}

// Why no key was ever issued for the name in the encoding, or null.
function nameProblem(library, { name, encoding }) {
    try {
        if (library.cookText(name, { encoding }).length === 0) {
            return "the name is empty once its spaces are dropped, and no key is issued for it";
        }
    } catch (error) {
        if (!(error instanceof RangeError)) throw error;
        return `${error.message}, so no key was issued for this name in it`;
    }
    return null;
}

// { kind, text } for the verdict: nothing until both a name and a key are
// typed; "waiting" when the page cannot check yet; else valid or invalid.
function verdict(library, state) {
    if (state.name.trim() === "" || state.key.trim() === "") return { kind: "", text: "" };
    if (state.publicKey === "") {
        return { kind: "waiting", text: "Enter the vendor's public key to check this key." };
    }
    if (!/^[0-9a-fA-F]{1,64}$/.test(state.publicKey)) {
        return { kind: "waiting", text: "Cannot check: the public key is not a hex number of at most 64 digits." };
    }
    if (!usable(library, state.publicKey)) {
        return { kind: "waiting", text: "Cannot check: this public key is no key at all. Was it copied whole?" };
    }
    const problem = nameProblem(library, state);
    if (problem !== null) return { kind: "invalid", text: `Invalid: ${problem}.` };
    if (library.checkKey(state.publicKey, state.name, state.key, { encoding: state.encoding })) {
        return { kind: "valid", text: "Valid: this key was issued for this name." };
    }
    const other = OFFERED.find((encoding) => encoding !== state.encoding &&
        library.checkKey(state.publicKey, state.name, state.key, { encoding }));
    return invalidIn(other);
}

// The verdict on a key that is not for the name in the encoding chosen,
// with the encoding it is for, if any.
function invalidIn(other) {
    const hint = other === undefined ? "" : ` It is valid for the name in ${other}: choose that encoding.`;
    return { kind: "invalid", text: `Invalid: this key was not issued for this name.${hint}` };
}

// The encoding other than the chosen one in which the key is a license
// for the name, or undefined: a vendor who issued it for a Windows
// program's bytes, checked as UTF-8, is told so, as for a plain key.
async function licenseEncoding(library, state) {
    for (const encoding of OFFERED) {
        if (encoding === state.encoding) continue;
        try {
            if (await library.checkLicense(state.publicKey, state.name, state.key, { encoding }) !== null) {
                return encoding;
            }
        } catch (error) {
            if (!(error instanceof RangeError)) throw error;  // the name has no bytes in it
        }
    }
    return undefined;
}

function usable(library, publicKey) {
    try {
        library.encodeSecret(publicKey, 1n);
        return true;
    } catch (error) {
        if (error instanceof RangeError) return false;
        throw error;
    }
}

const COMPARED = "How names are compared";

// [term, description] rows on how the name and the key were read.
function details(library, state) {
    if (state.name === "" && state.key === "") return [];
    const rows = [];
    if (nameProblem(library, state) === null) {
        const counted = library.cookText(state.name, { encoding: state.encoding });
        rows.push(
            ["Name as compared", new TextDecoder(state.encoding).decode(counted)],
            ["Its bytes", hexBytes(counted)],
            ["Checksum", library.calcUserCrc(state.name, { encoding: state.encoding }).toString(16).padStart(8, "0")],
            [COMPARED, "spaces are dropped and A–Z made lower case; " +
                "only the first 79 bytes count"],
        );
    }
    if (state.key !== "") {
        rows.push(["Key digits", `${library.cookKey(state.key).length} (a key has 132)`]);
    }
    return rows;
}

function showRows(list, rows) {
    list.replaceChildren(...rows.flatMap(([term, description]) => {
        const dt = document.createElement("dt");
        const dd = document.createElement("dd");
        dt.textContent = term;
        dd.textContent = description;
        return [dt, dd];
    }));
}

function render({ kind, text }, rows) {
    field("verdict").className = kind;
    field("verdict").textContent = text;
    showRows(field("details"), rows);
}

// A license key is no plain key, so the verdict on it as one is invalid;
// a genuine license then takes its place, with its fields. The page has
// no list of revoked serials, and its today is the computer's.
function licenseVerdict(license) {
    if (license.status === "expired") {
        const days = -license.daysLeft === 1 ? "yesterday" : `${-license.daysLeft} days ago`;
        return { kind: "expired", text: `Expired: this license was issued for this name, and its last day ` +
            `was ${license.expires} (${days}).` };
    }
    return { kind: "valid", text: "Valid: this license was issued for this name." };
}

function licenseRows(license) {
    const features = license.features.length === 0 ? "none" : license.features.join(", ");
    let expiry = "never";
    if (license.expires !== null) {
        const left = license.daysLeft;
        const count = Math.abs(left) === 1 ? "1 day" : `${Math.abs(left)} days`;
        expiry = `${license.expires} (${left === 0 ? "today is its last day" : left > 0 ? `${count} left`
            : `expired ${count} ago`})`;
    }
    return [
        ["Product", String(license.product)],
        ["Edition", String(license.edition)],
        ["Features", features],
        ["Expires", expiry],
        ["Seats", String(license.seats)],
        ["Serial", String(license.serial)],
    ];
}

// Each input is shown in turn; a license found for an earlier one is not
// shown over a later one.
let turn = 0;

async function show(library) {
    const shown = ++turn;
    const state = formState();
    const plain = verdict(library, state);
    const rows = details(library, state);
    render(plain, rows);
    if (plain.kind !== "invalid" || nameProblem(library, state) !== null) return;
    const license = await library.checkLicense(state.publicKey, state.name, state.key,
        { encoding: state.encoding });
    if (shown !== turn) return;
    if (license === null) {
        if (plain.text.endsWith("choose that encoding.")) return;
        const other = await licenseEncoding(library, state);
        if (other !== undefined && shown === turn) render(invalidIn(other), rows);
        return;
    }
    // A license is bound to the whole name, not the bytes the checksum counts.
    const compared = rows.map(([term, description]) => term === COMPARED
        ? [term, "spaces are dropped and A–Z made lower case; for a license the whole name counts"]
        : [term, description]);
    render(licenseVerdict(license), [...licenseRows(license), ...compared]);
}

// A key typed in is kept in the address, so that the page can be
// bookmarked with it.
function keepPublicKeyInAddress() {
    const { publicKey } = formState();
    if (/^[0-9a-fA-F]{1,64}$/.test(publicKey)) history.replaceState(null, "", `#public=${publicKey}`);
}

// An activation token, pasted beside the key: checked for the name, the
// key and the machine's id the customer's program shows. In the form's
// own turns, as the license is.

let tokenTurn = 0;

// { kind, text } for the token: nothing until a token is typed; "waiting"
// for what the page needs first; else the token's status.
async function tokenVerdict(library, state, machine, token) {
    if (token.trim() === "") return { kind: "", text: "", found: null };
    const waiting = (text) => ({ kind: "waiting", text, found: null });
    if (state.name.trim() === "" || state.key.trim() === "") {
        return waiting("Enter the name and the key the token was given for.");
    }
    if (machine === "") {
        return waiting("Enter the machine's id the token was given for: the customer's program shows it, " +
            "and vorncrypt machine-id --product N prints it on that machine.");
    }
    if (!/^[0-9a-fA-F]{64}$/.test(machine)) return waiting("Cannot check: a machine's id is 64 hex digits.");
    if (!/^[0-9a-fA-F]{1,64}$/.test(state.publicKey) || !usable(library, state.publicKey)) {
        return waiting("Cannot check the token without the vendor's public key.");
    }
    if (nameProblem(library, state) !== null) return { kind: "invalid", text: "Invalid: no token is given for this name.", found: null };
    const found = await library.checkActivation(state.publicKey, state.name, state.key, machine, token,
        { encoding: state.encoding });
    const ends = found.leaseEnds?.replace("T", " ").replace("Z", " UTC");
    if (found.status === "valid") {
        return { kind: "valid", text: `Valid: this token holds seat ${found.seat} of license ${found.serial} on ` +
            `this machine until ${ends}.`, found };
    }
    if (found.status === "lease_ended") {
        return { kind: "lease_ended", text: `Lease ended: this token was given for this license and machine, and ` +
            `its lease ended at ${ends}. The program asks the key server again.`, found };
    }
    return { kind: "invalid", text: "Invalid: this token was not given for this name, key and machine.", found };
}

async function showToken(library) {
    const shown = ++tokenTurn;
    const machine = field("machine").value.trim();
    const { kind, text, found } = await tokenVerdict(library, formState(), machine, field("token").value);
    if (shown !== tokenTurn) return;
    field("token-verdict").className = kind;
    field("token-verdict").textContent = text;
    showRows(field("token-details"), found === null || found.status === "invalid" ? [] : [
        ["Seat", String(found.seat)],
        ["License serial", String(found.serial)],
        ["Lease ends", found.leaseEnds.replace("T", " ").replace("Z", " UTC")],
        ["Token digits", `${library.cookKey(field("token").value).length} (a token has 132)`],
    ]);
}

fillEncodings(field("encoding"));
startingPublicKey();
const library = await VornCrypt.load();
for (const id of ["public-key", "name", "encoding", "key"]) {
    field(id).addEventListener("input", () => show(library));
}
field("public-key").addEventListener("change", keepPublicKeyInAddress);
for (const id of ["public-key", "name", "encoding", "key", "machine", "token"]) {
    field(id).addEventListener("input", () => showToken(library));
}
document.body.dataset.ready = "true";
show(library);
showToken(library);
