/* Reads the DLL's version resource the way Windows shows it (file
 * properties, installers) and checks it against the header's version. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "vorncrypt.h"

/* Counts mismatches instead of stopping at the first, so one run reports them all; main turns a
   non-zero count into exit status 1. */
static int failed;

static void Check(int condition, const char* what) {
    if (!condition) {
        ++failed;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

/* Looks the name up in the 040904B0 string table (US English, Unicode). A missing or empty string
   comes back as "", which matches none of the expected texts, so the caller's strcmp fails the
   check. A found string points into data and lives only as long as it. */
static const char* StringValue(const void* data, const char* name) {
    char query[128];
    void* value = NULL;
    UINT length = 0;
    snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", name);
    if (!VerQueryValueA(data, query, &value, &length) || length == 0) return "";
    return (const char*)value;
}

int main(void) {
    static char data[16384];
    const char* path = VORNCRYPT_LIBRARY_PATH;
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &unused);
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    char version[32];
    const DWORD most = MAKELONG(VORNCRYPT_VERSION_MINOR, VORNCRYPT_VERSION_MAJOR);
    const DWORD least = MAKELONG(0, VORNCRYPT_VERSION_PATCH);
    if (size == 0 || size > sizeof data || !GetFileVersionInfoA(path, 0, size, data)) {
        fprintf(stderr, "FAILED: %s has no version resource\n", path);
        return 1;
    }
    /* The root block must be found and be full size before the checks below read through fixed, so
       failure here returns at once. */
    if (!VerQueryValueA(data, "\\", (void**)&fixed, &length) || length < sizeof *fixed) {
        fprintf(stderr, "FAILED: the version resource has no fixed part\n");
        return 1;
    }
    Check(fixed->dwSignature == 0xFEEF04BD, "the fixed part's signature");
    Check(fixed->dwFileVersionMS == most && fixed->dwFileVersionLS == least,
          "the file version is the header's");
    Check(fixed->dwProductVersionMS == most && fixed->dwProductVersionLS == least,
          "the product version is the header's");
    Check(fixed->dwFileType == VFT_DLL, "the file type is a DLL");

    /* The text form has three parts, without the fixed part's trailing zero. */
    snprintf(version, sizeof version, "%d.%d.%d", VORNCRYPT_VERSION_MAJOR, VORNCRYPT_VERSION_MINOR,
             VORNCRYPT_VERSION_PATCH);
    Check(strcmp(StringValue(data, "FileVersion"), version) == 0, "the FileVersion text");
    Check(strcmp(StringValue(data, "ProductVersion"), version) == 0, "the ProductVersion text");
    Check(strcmp(StringValue(data, "OriginalFilename"), "VornCrypt.dll") == 0,
          "the OriginalFilename text");
    Check(strcmp(StringValue(data, "ProductName"), "VornCrypt") == 0, "the ProductName text");
    if (failed == 0) printf("version resource %s\n", version);
    return failed == 0 ? 0 : 1;
}
