// Types of the VornCrypt package; numbers are BigInt, names are strings
// (UTF-8 unless an encoding is named) or bytes as they are.

/** n, the order of the base point: a 241-bit prime. */
export declare const ORDER: bigint;

/** The encodings names may be given in on this host: "utf-8", then single-byte code pages. */
export declare const ENCODINGS: readonly string[];

/** A public key: a BigInt, or hex text as the tool prints it. */
export type PublicKey = bigint | string;

/** A signature, or the numbers a key's text holds. */
export interface Pair {
    r: bigint;
    s: bigint;
}

export interface EncodedSecret {
    message: bigint;
    shared: bigint;
}

/** A name's bytes: a string and the code page to encode it in, or bytes. */
export type Name = string | Uint8Array;

export interface NameOptions {
    /** utf-8 (the default) or a single-byte code page such as windows-1252. */
    encoding?: string;
}

export interface IssueOptions extends NameOptions {
    /** Digits per group, joined by dashes. */
    group?: number;
    /** Told when only the first 79 cooked bytes of the name count; console.warn when not given. */
    onWarning?: (message: string) => void;
}

/** A day: "YYYY-MM-DD", or a Date whose local calendar day counts. */
export type Day = string | Date;

/** What a genuine license carries, with its status on the day checked. */
export interface License {
    readonly product: number;
    readonly edition: number;
    /** The feature bits set, ascending, 0 .. 15. */
    readonly features: readonly number[];
    /** The last valid day, "YYYY-MM-DD", or null for never. */
    readonly expires: string | null;
    readonly seats: number;
    readonly serial: number;
    /** Revocation outranks expiry. */
    readonly status: "valid" | "expired" | "revoked";
    /** 0 on the last valid day, negative once expired, null for never. */
    readonly daysLeft: number | null;
    readonly expired: boolean;
}

export interface LicenseCheckOptions extends NameOptions {
    /** The day to check on; the host clock's local date by default. */
    today?: Day;
    /** Revoked serials, or a RevocationList that checkRevocationList found valid (another rejects). */
    revoked?: Iterable<number>;
}

export interface LicenseFields {
    /** 0 .. 65535. */
    product: number;
    /** 0 .. 2^32 - 1; numbering them is the caller's. */
    serial: number;
    /** 0 .. 255; 0 by default. */
    edition?: number;
    /** Feature bit numbers, 0 .. 15. */
    features?: Iterable<number>;
    /** The last valid day, 1970-01-02 .. 2149-06-06; null (the default) for never. */
    expires?: Day | null;
    /** 0 .. 65535; 0 by default. */
    seats?: number;
}

export interface LicenseIssueOptions extends LicenseFields, IssueOptions {}

/** A revocation list as checkRevocationList found it; iterating one that is not valid throws a RangeError. */
export interface RevocationList extends Iterable<number> {
    readonly status: "valid" | "unsigned" | "invalid";
    /** The revoked serials in the list's order; none unless valid. */
    readonly serials: readonly number[];
    /** One more with every change of the list; null unless valid. */
    readonly revision: number | null;
    /** Minutes from 1970-01-01 00:00 UTC to when the list was made; null unless valid. */
    readonly minute: number | null;
    /** That time as "YYYY-MM-DDTHH:MMZ"; null unless valid. */
    readonly made: string | null;
}

/** A machine's id: 64 hex digits (either case), or its 32 bytes. */
export type MachineId = string | Uint8Array;

/** A minute: "YYYY-MM-DDTHH:MMZ", or a Date whose minute counts. */
export type Minute = string | Date;

/** What a token says, with its status at the minute checked; all null but the status for "invalid". */
export interface Activation {
    readonly status: "valid" | "lease_ended" | "invalid";
    /** The license's serial. */
    readonly serial: number | null;
    /** The seat the token holds, 1 .. the license's seats. */
    readonly seat: number | null;
    /** The minute the lease ends, from 1970-01-01 00:00 UTC: the first in which the token no longer holds. */
    readonly leaseEnd: number | null;
    /** That minute as "YYYY-MM-DDTHH:MMZ". */
    readonly leaseEnds: string | null;
    /** The token's text as pair text, 132 lower-case digits. */
    readonly token: string | null;
}

export interface ActivationCheckOptions extends NameOptions {
    /** The minute to check at; the host clock's by default. */
    now?: Minute;
}

export interface ActivateOptions extends NameOptions {
    /** Given the token's text once it is checked, to keep where the program keeps it. */
    store?: (token: string) => void | Promise<void>;
    /** Bounds the request; 15 seconds unless given. */
    signal?: AbortSignal;
}

export interface DeactivateOptions extends NameOptions {
    signal?: AbortSignal;
}

export interface MachineIdOptions {
    /** The program's own id in the platform's place: a string (as UTF-8) or bytes. */
    platformId?: string | Uint8Array;
}

/** This machine's id for a product, 64 lower-case hex digits; rejects where the host has none (a browser) and no platformId is given. */
export declare function machineId(product: number, options?: MachineIdOptions): Promise<string>;

/** The key server refused: the HTTP status and its cause. */
export declare class ActivationRefusedError extends Error {
    readonly status: number;
    readonly error: string | null;
    readonly reply: Record<string, unknown>;
}

/** Every seat of the license is held. */
export declare class SeatsFullError extends ActivationRefusedError {
    readonly seats: number;
    readonly active: number;
}

export declare class VornCrypt {
    private constructor();
    /** The module, loaded, with its tables built. */
    static load(): Promise<VornCrypt>;
    calcUserCrc(name: Name, options?: NameOptions): bigint;
    cookText(name: Name, options?: NameOptions): Uint8Array;
    cookKey(text: Name): string;
    makePublicKey(privateKey: bigint): bigint;
    /** Throws a RangeError when r comes out zero: sign again with another one-time number. */
    sign(privateKey: bigint, oneTime: bigint, value: bigint): Pair;
    signFresh(privateKey: bigint, value: bigint): Pair;
    /** False for a public key or pair that is missing or malformed. */
    verify(publicKey: unknown, value: bigint, pair: unknown): boolean;
    recover(publicKey: PublicKey, pair: Pair): bigint;
    encodeSecret(publicKey: PublicKey, oneTime: bigint): EncodedSecret;
    decodeSecret(privateKey: bigint, message: bigint): bigint;
    /** 132 hex digits: s, then r, each as 16 words. */
    pairText(pair: Pair): string;
    assembleKeys(text: Name): Pair | null;
    /** Cooks keyText first; false for anything malformed, and for a name the encoding cannot hold or that is no valid Unicode. */
    checkKey(publicKey: unknown, name: Name | null | undefined, keyText: unknown, options?: NameOptions): boolean;
    /** Throws a RangeError for a name that cooks to nothing or is no valid Unicode. */
    issueKey(privateKey: bigint, name: Name, options?: IssueOptions): string;
    /** null for anything that is no genuine license of this version for this name, plain keys included. */
    checkLicense(publicKey: unknown, name: Name | null | undefined, keyText: unknown,
        options?: LicenseCheckOptions): Promise<License | null>;
    issueLicense(privateKey: bigint, name: Name, options: LicenseIssueOptions): Promise<string>;
    /** A whole list: its bytes, or its text as UTF-8. "invalid" for a public key of no use. */
    checkRevocationList(publicKey: unknown, list: Uint8Array | ArrayBuffer | string): Promise<RevocationList>;
    /** "invalid" for anything that is no token for this name, key and machine; throws for a machine id or now of no use. */
    checkActivation(publicKey: unknown, name: Name | null | undefined, keyText: unknown, machine: MachineId,
        token: unknown, options?: ActivationCheckOptions): Promise<Activation>;
    /** POST /v1/activations at the key server url; the token checked before it is stored. */
    activate(url: string | URL, publicKey: PublicKey, name: string, keyText: string, machine: MachineId,
        options?: ActivateOptions): Promise<Activation>;
    /** DELETE /v1/activations: the seat freed, or null when the machine held none. */
    deactivate(url: string | URL, name: string, keyText: string, machine: MachineId, token: string,
        options?: DeactivateOptions): Promise<number | null>;
}
