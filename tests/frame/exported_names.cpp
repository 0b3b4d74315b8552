#include "exported_names.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

template <typename T>
T ReadAt(const unsigned char* base, size_t offset) {
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

}  // namespace

#if defined(_WIN32)

namespace {

// Where the data directories start in the optional header, whose fields
// before them differ between PE32 (32-bit images) and PE32+ (64-bit): 0 for
// a magic number that is neither.
size_t DataDirectoryOffset(uint16_t magic) {
    switch (magic) {
        case 0x10B:
            return 96;
        case 0x20B:
            return 112;
        default:
            return 0;
    }
}

}  // namespace

// Walks the export directory of the mapped PE image, where every RVA is an
// offset from the module's base address.
std::map<std::string, unsigned> ExportedNames(void* library, const char*) {
    std::map<std::string, unsigned> names;
    const unsigned char* image = static_cast<const unsigned char*>(library);
    const uint32_t nt = ReadAt<uint32_t>(image, 0x3C);
    const size_t optional_header = nt + 4 + 20;
    const size_t directories = DataDirectoryOffset(ReadAt<uint16_t>(image, optional_header));
    if (directories == 0) return names;
    const uint32_t export_rva = ReadAt<uint32_t>(image, optional_header + directories);
    if (export_rva == 0) return names;
    const uint32_t ordinal_base = ReadAt<uint32_t>(image, export_rva + 16);
    const uint32_t name_count = ReadAt<uint32_t>(image, export_rva + 24);
    const uint32_t name_table = ReadAt<uint32_t>(image, export_rva + 32);
    const uint32_t ordinal_table = ReadAt<uint32_t>(image, export_rva + 36);
    for (uint32_t i = 0; i < name_count; ++i) {
        const uint32_t name_rva = ReadAt<uint32_t>(image, name_table + 4 * i);
        const uint16_t index = ReadAt<uint16_t>(image, ordinal_table + 2 * i);
        names[reinterpret_cast<const char*>(image + name_rva)] = ordinal_base + index;
    }
    return names;
}

#else
#include <elf.h>

namespace {

// The defined global symbols of the dynamic symbol table, found through the
// section headers, in a file of one ELF class: its records are those of
// ELF32 or ELF64 (in this machine's byte order, as the library was built for
// it).
template <typename FileHeader, typename SectionHeader, typename Symbol>
std::map<std::string, unsigned> DynamicSymbols(const std::vector<unsigned char>& file) {
    std::map<std::string, unsigned> names;
    if (file.size() < sizeof(FileHeader)) return names;
    const unsigned char* data = file.data();
    const auto header = ReadAt<FileHeader>(data, 0);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const auto section = ReadAt<SectionHeader>(data, header.e_shoff + i * header.e_shentsize);
        if (section.sh_type != SHT_DYNSYM) continue;
        const auto strings =
            ReadAt<SectionHeader>(data, header.e_shoff + section.sh_link * header.e_shentsize);
        for (size_t at = 0; at + sizeof(Symbol) <= section.sh_size; at += sizeof(Symbol)) {
            const auto symbol = ReadAt<Symbol>(data, section.sh_offset + at);
            // The binding is the high nibble of st_info in both classes.
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
            if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
            names[reinterpret_cast<const char*>(data + strings.sh_offset + symbol.st_name)] = 0;
        }
    }
    return names;
}

}  // namespace

std::map<std::string, unsigned> ExportedNames(void*, const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    if (file.size() <= EI_CLASS) return {};
    switch (file[EI_CLASS]) {
        case ELFCLASS32:
            return DynamicSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file);
        case ELFCLASS64:
            return DynamicSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file);
        default:
            return {};
    }
}

#endif
