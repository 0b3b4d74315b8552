/*
 * Runs one registration from end to end and prints the values on the way: a fresh key pair, a
 * name's checksum, its signature as text, and that text read back and verified. It then expects a
 * different name and an altered pair to be refused, and shares a secret value through the same key
 * pair. The checks feed one failure count that settles the exit status; a failed random draw ends
 * the run early.
 */
#include "demo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "issuing.h"
#include "messages.h"
#include "numbers.h"
#include "secrets.h"
#include "vorncrypt.h"

// The whole flow a vendor runs, on a key pair made for this run only.
int Demo() {
    int failures = 0;
    // A failed check is counted, not returned, so the later steps still run and print their own
    // results.
    auto step = [&failures](bool ok, const char* what) {
        std::printf("   %-45s %s\n", what, ok ? "yes" : "NO");
        failures += ok ? 0 : 1;
    };
    std::puts("VornCrypt demonstration: issuing and checking a registration key");

    std::puts("1. The vendor makes a key pair (fresh for this run; the private key is not shown).");
    BigNumber private_key;
    if (!DrawScalar(private_key)) return RandomSourceFailure();
    BigNumber public_key;
    VornCrypt_MakePublicKey(&public_key, &private_key);
    std::printf("   public key  %s\n", FormatHex(public_key).c_str());

    const std::string typed = "  Ada   LOVELACE ";
    std::printf("2. A customer registers as \"%s\".\n", typed.c_str());
    std::printf("   cooked      \"%s\"\n", Cooked(CookText, typed).c_str());
    // Taken from the text as typed; the cooked form printed above is for display and is not passed
    // on.
    const BigNumber value = NameValue(typed);
    std::printf("   checksum    %s\n", FormatHex(value).c_str());

    std::puts("3. The vendor signs the checksum.");
    NumberPair pair;
    VornCrypt_PairBegin(&pair);
    if (!SignValue(private_key, value, pair)) return RandomSourceFailure();
    std::printf("   r           %s\n   s           %s\n", FormatHex(pair.first).c_str(),
                FormatHex(pair.second).c_str());
    const std::string text = FormatPairText(pair);
    std::printf("   pair text   %s\n", text.c_str());

    std::puts("4. The customer's copy of the program checks the key.");
    // From here the checks use read, rebuilt from the printed text alone, so they cover the text
    // form as well as the signature.
    NumberPair read;
    step(AssembleKeys(&read, text.c_str()) == 1 && std::memcmp(&read, &pair, sizeof pair) == 0,
         "pair text reads back to the same pair");
    step(VornCrypt_Verify(&public_key, &value, &read) == 1, "signature valid for the name");
    BigNumber recovered;
    VornCrypt_DecodePublic(&public_key, &recovered, &read);
    std::printf("   recovered   %s\n", FormatHex(recovered).c_str());
    step(Compare(recovered, value) == 0, "recovered value is the checksum");
    const BigNumber other = NameValue("Alan Turing");
    step(VornCrypt_Verify(&public_key, &other, &read) == 0, "refused for the name \"Alan Turing\"");
    // A copy, so that read stays intact. Flipping one bit with XOR changes the word whatever it
    // held.
    NumberPair tampered = read;
    tampered.second.word[1] ^= 0x0010;
    step(VornCrypt_Verify(&public_key, &value, &tampered) == 0,
         "refused once a pair word is changed");

    std::puts("5. The vendor hands the customer a secret value.");
    BigNumber sender_secret;
    if (!DrawScalar(sender_secret)) return RandomSourceFailure();
    BigNumber message;
    // sender_secret goes in as the random number and comes out as the shared value, which is what
    // the comparison below needs.
    VornCrypt_EncodeSecret(&public_key, &message, &sender_secret);
    std::printf("   message     %s\n", FormatHex(message).c_str());
    BigNumber receiver_secret;
    VornCrypt_DecodeSecret(&private_key, &message, &receiver_secret);
    // The zero test matters because an unusable public key gives zero outputs, and two zeros would
    // pass as equal.
    step(!IsZero(sender_secret) && Compare(sender_secret, receiver_secret) == 0,
         "both sides hold the same shared value");

    VornCrypt_PairEnd(&pair);
    VornCrypt_PairEnd(&read);
    WipeNumber(private_key);
    WipeNumber(sender_secret);
    WipeNumber(receiver_secret);
    std::puts(failures == 0 ? "All steps behaved as they should." : "Some steps FAILED.");
    return failures == 0 ? 0 : kFailure;
}
