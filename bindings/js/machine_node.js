// The platform's own id of this machine, in node: on Linux (and other
// POSIX systems) the first line of the first of MACHINE_ID_FILES that has
// one, without its line end and the spaces, tabs and CRs before it; on
// Windows the registry's MachineGuid, from its 64-bit view, which a 32-bit
// process must ask for. null where there is none.
import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";

// In the order they are asked; tests put others here.
export const MACHINE_ID_FILES = ["/etc/machine-id", "/var/lib/dbus/machine-id"];

export async function platformId() {
    if (process.platform === "win32") return machineGuid();
    for (const path of MACHINE_ID_FILES) {
        let data;
        try {
            data = await readFile(path);
        } catch {
            continue;
        }
        let end = data.indexOf(0x0a);
        if (end < 0) end = data.length;
        while (end > 0 && (data[end - 1] === 0x20 || data[end - 1] === 0x09 || data[end - 1] === 0x0d)) end--;
        if (end > 0) return new Uint8Array(data.subarray(0, end));
    }
    return null;
}

function machineGuid() {
    return new Promise((resolve) => {
        execFile("reg", ["query", "HKLM\\SOFTWARE\\Microsoft\\Cryptography", "/v", "MachineGuid", "/reg:64"],
            { windowsHide: true, timeout: 15000 }, (error, stdout) => {
                const guid = error ? null : /^\s*MachineGuid\s+REG_SZ\s+(\S+)\s*$/m.exec(stdout);
                resolve(guid ? new TextEncoder().encode(guid[1]) : null);
            });
    });
}
