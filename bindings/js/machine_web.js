// A browser or worker has no id of the machine it runs on: the program
// passes its own to machineId.
export const MACHINE_ID_FILES = [];

export async function platformId() {
    return null;
}
