// Keys from the key server, checked by the package: the native server,
// built beside the module, runs on a loopback port of its own over a
// SQLite file in a temporary folder; an order signed as a store signs it
// (node's HMAC-SHA256) gives licenses and a plain key that the module
// accepts with the fields asked, and that it refuses for another name.
// The server is stopped when the test ends.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { createHmac } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { VornCrypt, nativeBin } from "./support.mjs";

const library = await VornCrypt.load();
const serverPath = join(nativeBin, "vorncrypt-server");
const tool = join(nativeBin, "vorncrypt");
// Every request and the server's start wait this long at most.
const SECONDS = 15;

function run(command, args) {
    const result = spawnSync(command, args, { encoding: "utf8", timeout: SECONDS * 1000 });
    assert.equal(result.status, 0, result.stderr);
    return result.stdout.trim();
}

// The server on a free port: its process and the port it printed.
async function start(folder) {
    const server = spawn(serverPath, ["--key", join(folder, "vendor.key"), "--order-secrets",
        join(folder, "order.secret"), "--db", `sqlite:${join(folder, "keys.db")}`,
        "--listen", "127.0.0.1:0"], { stdio: ["ignore", "pipe", "ignore"] });
    const line = await Promise.race([
        new Promise((resolve) => createInterface({ input: server.stdout }).once("line", resolve)),
        new Promise((resolve) => setTimeout(() => resolve(""), SECONDS * 1000)),
    ]);
    const port = /:(\d+)$/.exec(line)?.[1];
    if (!port) {
        server.kill("SIGKILL");
        assert.fail(`the server did not start: '${line}'`);
    }
    return { server, port };
}

test("keys from the key server verify in the package", { skip: !existsSync(serverPath) }, async () => {
    const folder = mkdtempSync(join(tmpdir(), "vorncrypt-js-server-"));
    let server;
    try {
        const publicKey = BigInt("0x" + run(tool, ["keygen", "--no-passphrase", join(folder, "vendor.key")]));
        run(serverPath, ["secret", join(folder, "order.secret")]);
        const secret = readFileSync(join(folder, "order.secret"), "utf8").trim();
        let port;
        ({ server, port } = await start(folder));
        const name = "Jürgen Größ";
        const body = JSON.stringify({
            order: "JS-1", name, encoding: "windows-1252",
            items: [{ license: true, product: 513, edition: 3, features: [0, 2, 15], expires: "2027-06-30",
                seats: 25, quantity: 2 }, { license: false }],
        });
        const t = Math.floor(Date.now() / 1000);
        const mac = createHmac("sha256", secret).update(`${t}.${body}`).digest("hex");
        const reply = await fetch(`http://127.0.0.1:${port}/v1/orders`, {
            method: "POST", body, headers: { "VornCrypt-Signature": `t=${t},v1=${mac}` },
            signal: AbortSignal.timeout(SECONDS * 1000),
        });
        assert.equal(reply.status, 200);
        const { keys } = await reply.json();
        assert.equal(keys.length, 3);
        const options = { encoding: "windows-1252", today: "2027-01-01" };
        for (const key of keys.slice(0, 2)) {
            const license = await library.checkLicense(publicKey, name, key.key, options);
            assert.deepEqual(
                [license.product, license.edition, license.features, license.expires, license.seats,
                    license.serial, license.status],
                [513, 3, [0, 2, 15], "2027-06-30", 25, key.serial, "valid"]);
            assert.equal(await library.checkLicense(publicKey, "Jurgen Gross", key.key, options), null);
        }
        assert.notEqual(keys[0].serial, keys[1].serial);
        assert.ok(library.checkKey(publicKey, name, keys[2].key, { encoding: "windows-1252" }));
        assert.ok(!library.checkKey(publicKey, name, keys[2].key));  // its UTF-8 bytes: another name
    } finally {
        server?.kill("SIGTERM");
        if (server) await new Promise((resolve) => server.exitCode !== null ? resolve() : server.once("exit", resolve));
        rmSync(folder, { recursive: true, force: true });
    }
});
