// The glue is written for CommonJS and reads __dirname in node to find the
// wasm file beside it. This module embeds the wasm, so the name only has to
// exist; an ES module has no such binding of its own.
var __dirname = "";
