// A demonstration of issuing and checking a key, for a vendor's first look.
#ifndef VORNCRYPT_TOOL_DEMO_H
#define VORNCRYPT_TOOL_DEMO_H

int Demo();

#endif
