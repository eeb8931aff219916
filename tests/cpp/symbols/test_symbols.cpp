// The dynamic symbol tables of the built libraries, read from the files. A JNI
// library is a guest in the virtual machine's process: it exports its native
// methods and nothing else, so that none of its inner functions, nor its
// copies of inline functions and templates, can bind to another library's or
// be bound by one. And no library changes the allocator's settings, which
// belong to the host.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct DynamicSymbols {
    std::set<std::string> defined;   // what the library exports
    std::set<std::string> imported;  // what it takes from other objects
};

// The global and weak symbols of the file's dynamic symbol table (.dynsym),
// as the dynamic loader sees them; empty, with a failure, when the file is
// not a 64-bit ELF object with one.
DynamicSymbols dynamicSymbols(const char* path) {
    DynamicSymbols symbols;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto at = [&](std::size_t offset, std::size_t size) -> const char* {
        return offset <= file.size() && size <= file.size() - offset ? file.data() + offset : nullptr;
    };
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(at(0, sizeof(Elf64_Ehdr)));
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is not a 64-bit ELF object";
        return symbols;
    }
    const auto* sections =
        reinterpret_cast<const Elf64_Shdr*>(at(header->e_shoff, std::size_t{header->e_shnum} * sizeof(Elf64_Shdr)));
    if (!sections) {
        ADD_FAILURE() << path << ": section headers out of the file";
        return symbols;
    }
    for (std::size_t s = 0; s < header->e_shnum; ++s) {
        if (sections[s].sh_type != SHT_DYNSYM || sections[s].sh_link >= header->e_shnum) continue;
        const Elf64_Shdr& names = sections[sections[s].sh_link];
        const auto* table = reinterpret_cast<const Elf64_Sym*>(at(sections[s].sh_offset, sections[s].sh_size));
        const char* text = at(names.sh_offset, names.sh_size);
        if (!table || !text) break;
        const std::size_t count = sections[s].sh_size / sizeof(Elf64_Sym);
        for (std::size_t k = 1; k < count; ++k) {  // entry 0 is the null symbol
            const Elf64_Sym& symbol = table[k];
            if (ELF64_ST_BIND(symbol.st_info) == STB_LOCAL || symbol.st_name >= names.sh_size) continue;
            const std::string name(text + symbol.st_name, strnlen(text + symbol.st_name, names.sh_size - symbol.st_name));
            (symbol.st_shndx == SHN_UNDEF ? symbols.imported : symbols.defined).insert(name);
        }
        return symbols;
    }
    ADD_FAILURE() << path << " has no dynamic symbol table";
    return symbols;
}

std::string listed(const std::set<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += "\n  " + name;
    return list.empty() ? " (none)" : list;
}

struct Library {
    const char* name;
    const char* path;
    std::set<std::string> exports;  // its native methods
};

// The toolchain adds no export of its own to these libraries: the linker's
// section and image symbols (_init, _fini, __bss_start, _edata, _end) are
// made local by the version script like every other symbol.
const std::vector<Library>& jniLibraries() {
    static const std::vector<Library> all = {
        {"quorvex", QUORVEX_LIBRARY,
         {"Java_matlab_Quorvex_nativeAutosc", "Java_matlab_Quorvex_nativeScaldat",
          "Java_matlab_Quorvex_nativeFda_1repre_1eig", "Java_matlab_Quorvex_nativeFda_1pred",
          "Java_matlab_Quorvex_nativeBasic_1pca", "Java_matlab_Quorvex_nativePca_1model",
          "Java_matlab_Quorvex_nativeUnif", "Java_matlab_Quorvex_nativeCval", "Java_matlab_Quorvex_nativeRemovelow",
          "Java_matlab_Quorvex_nativeCalcang", "Java_matlab_Quorvex_nativeChoosebyangle"}},
        {"tolvane", TOLVANE_LIBRARY, {"Java_matlab_Tolvane_nativeMinimalSet"}},
        {"nativematrix", NATIVEMATRIX_LIBRARY,
         {"Java_matlab_NativeMatrix_nCreate", "Java_matlab_NativeMatrix_nEmpty", "Java_matlab_NativeMatrix_nDims",
          "Java_matlab_NativeMatrix_nData", "Java_matlab_NativeMatrix_nIsUninitialized",
          "Java_matlab_NativeMatrix_nFree"}},
    };
    return all;
}

TEST(LibrarySymbols, EachJniLibraryExportsExactlyItsNativeMethods) {
    for (const Library& library : jniLibraries()) {
        const DynamicSymbols symbols = dynamicSymbols(library.path);
        std::set<std::string> extra, missing;
        for (const std::string& name : symbols.defined)
            if (!library.exports.count(name)) extra.insert(name);
        for (const std::string& name : library.exports)
            if (!symbols.defined.count(name)) missing.insert(name);
        EXPECT_TRUE(extra.empty() && missing.empty())
            << "lib" << library.name << ".so\nexports beyond its native methods:" << listed(extra)
            << "\nnative methods not exported:" << listed(missing);
    }
}

// The run-time exports its interface to the libraries above it and nothing
// else: every export names one of its types, or bears the prefix mcl or mx,
// or is one of the two operations without operands; none is a helper of its
// own or an instance of an Eigen, Boost or libstdc++ template.
TEST(LibrarySymbols, TheRunTimeExportsItsInterfaceOnly) {
    const DynamicSymbols symbols = dynamicSymbols(MATRT_LIBRARY);
    const char* const ours[] = {"7mwArray",     "9mwColumns",  "14mxAnalysisCall", "11mxArray_tag",
                                "9MatrixRef",   "11mwException", "14mwRuntimeError", "12mwLogicError",
                                "10mwBadAlloc"};
    std::set<std::string> other;
    for (const std::string& name : symbols.defined) {
        bool interface = name == "_Z5colonv" || name == "_Z7lasterrv";
        for (const char* type : ours) interface = interface || name.find(type) != std::string::npos;
        for (const char* prefix : {"mcl", "mx"}) {
            const std::size_t at = name.find(prefix);
            const std::size_t after = at == std::string::npos ? at : at + std::strlen(prefix);
            interface = interface || (after < name.size() && name[after] >= 'A' && name[after] <= 'Z');
        }
        if (!interface) other.insert(name);
    }
    EXPECT_GT(symbols.defined.size(), 100u) << "the run-time exports its interface";
    EXPECT_TRUE(other.empty()) << "libmatrt.so exports beyond its interface:" << listed(other);
    for (const char* name : {"_Z3sumRK7mwArray", "_Z13mclRaiseErrorRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPKci"})
        EXPECT_TRUE(symbols.defined.count(name)) << name;
}

// mallopt changes the allocator of the whole process, the host's included.
class NoAllocatorSettings : public ::testing::TestWithParam<const char*> {};

TEST_P(NoAllocatorSettings, TheLibraryDoesNotImportMallopt) {
    const DynamicSymbols symbols = dynamicSymbols(GetParam());
    EXPECT_FALSE(symbols.imported.empty()) << "every library imports something: the table was not read";
    EXPECT_EQ(symbols.imported.count("mallopt"), 0u) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Libraries, NoAllocatorSettings,
                         ::testing::Values(QUORVEX_LIBRARY, TOLVANE_LIBRARY, NATIVEMATRIX_LIBRARY, MATRT_LIBRARY));

}  // namespace
