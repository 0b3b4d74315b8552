// VornCrypt for C#: the library's records and its 28 exported functions
// through P/Invoke, as include/vorncrypt.h declares them.
//
// x86: every export is cdecl, while P/Invoke takes stdcall for granted on
// 32-bit Windows, so each declaration names CallingConvention.Cdecl; one
// without it would leave the stack unbalanced. The 32-bit VornCrypt.dll
// loads only into a 32-bit process: build the host for x86, not AnyCPU.
// x64: there is one calling convention and the attribute changes nothing;
// a 64-bit process needs the 64-bit build of the DLL. On Linux (mono, .NET)
// the same declarations load libVornCrypt.so.
//
// C's int32_t and uint32_t are int and uint on both; records go by ref
// and are copied in and out by the marshaller. Text goes as 8-bit strings
// (the ANSI code page on Windows, UTF-8 elsewhere).
using System.Runtime.InteropServices;

namespace VornCrypt {

// Word[0] counts the value words that follow, least significant first:
// 0 to 16 for the numbers callers hand over. Make one with Create, so the
// array is there for the marshaller.
[StructLayout(LayoutKind.Sequential)]
public struct BigNumber {
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 19)]
    public ushort[] Word;

    public static BigNumber Create() {
        return new BigNumber { Word = new ushort[19] };
    }
}

// In a signature, First is r and Second is s.
[StructLayout(LayoutKind.Sequential)]
public struct NumberPair {
    public BigNumber First;
    public BigNumber Second;

    public static NumberPair Create() {
        return new NumberPair { First = BigNumber.Create(), Second = BigNumber.Create() };
    }
}

public static class Native {
    const string Library = "VornCrypt";  // VornCrypt.dll, libVornCrypt.so
    const CallingConvention Cdecl = CallingConvention.Cdecl;

    // Running checksum; the caller owns crc and picks its start value.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRC8(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRC16(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRC32(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRCString([MarshalAs(UnmanagedType.LPStr)] string text,
                                          ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRCData(byte[] data, ref uint crc, int length);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRC8(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRC16(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRC32(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRCString(
        [MarshalAs(UnmanagedType.LPStr)] string text, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRCData(byte[] data, ref uint crc, int length);

    // Text cooking: at most size - 1 bytes and a terminator go into
    // destination; pass its length as size.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void CookText([Out] byte[] destination,
                                       [MarshalAs(UnmanagedType.LPStr)] string source, int size);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void CookKey([Out] byte[] destination,
                                      [MarshalAs(UnmanagedType.LPStr)] string source, int size);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern uint CalcUserCRC([MarshalAs(UnmanagedType.LPStr)] string text);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_CookText([Out] byte[] destination,
                                                 [MarshalAs(UnmanagedType.LPStr)] string source,
                                                 int size);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern uint VornCrypt_CalcUserCRC([MarshalAs(UnmanagedType.LPStr)] string text);

    // Lifetime: Init gives 0, or 1 when memory ran out.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int VornCrypt_Init();
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Quit();

    // Public-key operations; they need VornCrypt_Init first. Numbers the C
    // side takes as const go by ref too and come back unchanged.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_MakePublicKey(out BigNumber publicKey,
                                                      ref BigNumber privateKey);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_EncodeSecret(ref BigNumber publicKey,
                                                     out BigNumber message,
                                                     ref BigNumber oneTimeInSharedOut);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DecodeSecret(ref BigNumber privateKey,
                                                     ref BigNumber message,
                                                     out BigNumber shared);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Sign(ref BigNumber privateKey, ref BigNumber oneTime,
                                             ref BigNumber value, ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_EncodePublic(ref BigNumber privateKey,
                                                     ref BigNumber oneTime, ref BigNumber value,
                                                     ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int VornCrypt_Verify(ref BigNumber publicKey, ref BigNumber value,
                                              ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DecodePublic(ref BigNumber publicKey,
                                                     out BigNumber value, ref NumberPair pair);

    // Pair bracket, and the pair text reader (1 when both numbers were read).
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_PairBegin(ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_PairEnd(ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Clear(ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int AssembleKeys(out NumberPair pair,
                                          [MarshalAs(UnmanagedType.LPStr)] string text);
}

}
