// Keys from the key server, checked by the package: the native server,
// built beside the module, runs on a loopback port of its own over a
// SQLite file in a temporary folder; an order signed as a store signs it
// (node's HMAC-SHA256) gives licenses and a plain key that the module
// accepts with the fields asked, and that it refuses for another name.
// Then activations through fetch: seats counted, refused, freed and
// renewed, each token checked before the program is given it; and a
// stand-in server on loopback whose answers are no token for the machine.
// Every server is stopped when its test ends.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { createHmac } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer } from "node:http";
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";
import { VornCrypt, knownAnswers, knownLines, nativeBin, packageFolder } from "./support.mjs";

const { machineId, ActivationRefusedError, SeatsFullError } =
    await import(pathToFileURL(join(packageFolder, "index.js")).href);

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

// The keys of an order, signed as a store signs it.
async function order(port, secret, body) {
    const t = Math.floor(Date.now() / 1000);
    const mac = createHmac("sha256", secret).update(`${t}.${body}`).digest("hex");
    const reply = await fetch(`http://127.0.0.1:${port}/v1/orders`, {
        method: "POST", body, headers: { "VornCrypt-Signature": `t=${t},v1=${mac}` },
        signal: AbortSignal.timeout(SECONDS * 1000),
    });
    assert.equal(reply.status, 200, await reply.clone().text());
    return (await reply.json()).keys;
}

// A vendor's key and order secret in a new folder, and the server on them,
// stopped and removed after test t.
async function vendorServer(t) {
    const folder = mkdtempSync(join(tmpdir(), "vorncrypt-js-server-"));
    let server;
    t.after(async () => {
        server?.kill("SIGTERM");
        if (server) await new Promise((resolve) => server.exitCode !== null ? resolve() : server.once("exit", resolve));
        rmSync(folder, { recursive: true, force: true });
    });
    const publicKey = BigInt("0x" + run(tool, ["keygen", "--no-passphrase", join(folder, "vendor.key")]));
    run(serverPath, ["secret", join(folder, "order.secret")]);
    const secret = readFileSync(join(folder, "order.secret"), "utf8").trim();
    let port;
    ({ server, port } = await start(folder));
    return { publicKey, secret, port, url: `http://127.0.0.1:${port}` };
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
        const keys = await order(port, secret, body);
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

test("activations through fetch: two seats, a third refused until one is freed", { skip: !existsSync(serverPath) },
    async (t) => {
        const { publicKey, secret, port, url } = await vendorServer(t);
        const [license, plain] = await order(port, secret, JSON.stringify({ order: "JS-2", name: "Ada Lovelace",
            items: [{ license: true, product: 7, seats: 2 }, { license: false }] }));
        const [a, b, c] = await Promise.all([1, 2, 3].map((i) => machineId(7, { platformId: `machine ${i}` })));
        const stored = {};
        const activate = (machine) => library.activate(url, publicKey, "Ada Lovelace", license.key, machine,
            { store: async (token) => { stored[machine] = token; } });
        const first = await activate(a);
        const second = await activate(b);
        assert.deepEqual([first.status, first.serial, second.serial], ["valid", license.serial, license.serial]);
        assert.deepEqual([first.seat, second.seat].sort(), [1, 2]);
        assert.equal(stored[a], first.token);
        const lease = first.leaseEnd - Math.floor(Date.now() / 60000);
        assert.ok(lease >= 30 * 1440 - 1 && lease <= 30 * 1440 + 1, `a lease of ${lease} minutes`);
        const checked = await library.checkActivation(publicKey, "Ada Lovelace", license.key, a, stored[a]);
        assert.deepEqual(checked, first);
        await assert.rejects(activate(c), (error) => error instanceof SeatsFullError &&
            error instanceof ActivationRefusedError && [error.status, error.seats, error.active].join() === "409,2,2");
        assert.equal(stored[c], undefined);
        // Renewal keeps the seat, with a new token.
        const renewed = await activate(b);
        assert.ok(renewed.seat === second.seat && renewed.token !== second.token && stored[b] === renewed.token);
        const deactivate = (machine, token) => library.deactivate(url, "Ada Lovelace", license.key, machine, token);
        await assert.rejects(deactivate(a, second.token), (error) =>
            error instanceof ActivationRefusedError && error.status === 403 && error.error === "invalid_token");
        assert.equal(await deactivate(a, first.token), first.seat);
        assert.equal(await deactivate(a, first.token), null);
        assert.equal((await activate(c)).seat, first.seat);
        await assert.rejects(library.activate(url, publicKey, "Ada Lovelace", plain.key, a), (error) =>
            !(error instanceof SeatsFullError) && error.status === 403 && error.error === "not_a_license");
        await assert.rejects(library.activate(`http://127.0.0.1:${port}/`, publicKey, "Ada", license.key, a),
            (error) => error.error === "invalid_key" && error.reply.error === "invalid_key");
    });

// A stand-in for the key server on loopback that gives each request the
// next of its answers and keeps what it was sent; closed after test t.
function standIn(t, answers) {
    const requests = [];
    const server = createServer(async (request, response) => {
        let body = "";
        for await (const chunk of request) body += chunk;
        requests.push([request.method, request.url, JSON.parse(body)]);
        const [status, reply] = answers.shift();
        response.writeHead(status, { "content-type": "application/json" });
        response.end(reply);
    });
    t.after(() => server.close());
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () =>
        resolve({ url: `http://127.0.0.1:${server.address().port}`, requests })));
}

test("an answer that is no valid token for this machine is never given to store", async (t) => {
    const known = knownAnswers();
    const lines = knownLines().filter(([keyword, id]) => keyword === "activation" && id === "ascii");
    const fieldOf = (name) => lines.find(([, , field]) => field === name)[3];
    const [key, machine, token] = ["key", "machine", "token"].map(fieldOf);
    const other = lines.find(([, , field]) => field === "other_machine")[3];
    const answer = (token) => [200, JSON.stringify({ token, seat: 1 })];
    const { url, requests } = await standIn(t, [answer(token), [200, "[]"], [200, "not json"],
        [409, JSON.stringify({ error: "seats_full", seats: 5, active: 5 })], [503, "busy"], answer(token),
        [200, JSON.stringify({ freed: true, seat: 4 })]]);
    let stored = 0;
    const activate = (machine) => library.activate(url, known.public_key, "Ada Lovelace", key, machine,
        { store: () => { stored++; } });
    // A token for another machine: the vector's, as the vector's machine
    // sends it.
    await assert.rejects(activate(other), /token is invalid/);
    for (const wrong of [/JSON object/, /JSON object/]) await assert.rejects(activate(machine), wrong);
    assert.equal(stored, 0);
    await assert.rejects(activate(machine), (error) => error instanceof SeatsFullError && error.seats === 5);
    await assert.rejects(activate(machine), (error) => error instanceof ActivationRefusedError &&
        error.status === 503 && error.error === null && Object.keys(error.reply).length === 0);
    // The vector's token holds until 2027-03-01T10:00Z; checked at the
    // host's clock, it is valid as long as that lies before.
    if (Date.now() < Date.parse("2027-03-01T10:00Z")) {
        assert.equal((await activate(machine.toUpperCase())).token, token);
        assert.equal(stored, 1);
    } else {
        await assert.rejects(activate(machine), /lease_ended/);
    }
    assert.equal(await library.deactivate(url, "Ada Lovelace", key, machine, token), 4);
    assert.deepEqual(requests[0], ["POST", "/v1/activations",
        { name: "Ada Lovelace", encoding: "utf-8", key, machine: other }]);
    assert.deepEqual(requests.at(-1), ["DELETE", "/v1/activations",
        { name: "Ada Lovelace", encoding: "utf-8", key, machine, token }]);
    await assert.rejects(library.activate(url, known.public_key, new Uint8Array(1), key, machine), TypeError);
    await assert.rejects(library.activate(url, known.public_key, "Ada", key, machine, { store: "file" }), TypeError);
});
