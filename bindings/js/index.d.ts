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
}
