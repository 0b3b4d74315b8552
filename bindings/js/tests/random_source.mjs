// A random source the tests choose: while body runs, Web Crypto's
// getRandomValues hands out the given numbers, each as the big-endian
// bytes of the array it fills, and keeps every array it filled in filled.
// It is node's Web Crypto, which the package draws from in node, and which
// is the global crypto only from node 19 on.
import assert from "node:assert/strict";
import { webcrypto } from "node:crypto";

export function drawing(numbers, body, filled = []) {
    const source = webcrypto;
    const original = source.getRandomValues;
    let next = 0;
    source.getRandomValues = (array) => {
        assert.ok(next < numbers.length, "the test's random numbers ran out");
        let number = numbers[next++];
        for (let i = array.length - 1; i >= 0; i--) {
            array[i] = Number(number & 0xffn);
            number >>= 8n;
        }
        filled.push(array);
        return array;
    };
    try {
        return body();
    } finally {
        source.getRandomValues = original;
    }
}
