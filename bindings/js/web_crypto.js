// Web Crypto where it is a global: browsers, workers and node 19 on.
export default globalThis.crypto;
