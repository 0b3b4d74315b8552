// For each code page, the byte each of the candidate characters encodes to
// in it, for the characters it encodes: the same in node and in a browser,
// where a bundle of the package runs it.
export function pageBytes(library, encodings, characters) {
    const pages = {};
    for (const encoding of encodings) {
        const bytes = {};
        for (const character of characters) {
            let cooked;
            try {
                cooked = library.cookText(character, { encoding });
            } catch (error) {
                if (error instanceof RangeError) continue;
                throw error;
            }
            bytes[character] = cooked.length === 1 ? cooked[0] : [...cooked];
        }
        pages[encoding] = bytes;
    }
    return pages;
}
