// Web Crypto in node, which has it as a global only from 19 on.
import { webcrypto } from "node:crypto";

export default webcrypto;
