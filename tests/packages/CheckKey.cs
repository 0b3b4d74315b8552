// A C# program checking a registration key through the NuGet package's
// assembly: prints "valid" and exits 0, or "invalid" and exits 1.
//
//     mono CheckKey.exe PUBLIC NAME KEY
using System;

static class CheckKey {
    static int Main(string[] arguments) {
        bool valid = VornCrypt.Keys.Check(arguments[0], arguments[1], arguments[2]);
        Console.WriteLine(valid ? "valid" : "invalid");
        return valid ? 0 : 1;
    }
}
