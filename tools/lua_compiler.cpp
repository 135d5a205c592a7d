// Script compiler and lister: compiles a script (or loads a binary chunk)
// and writes it as a binary chunk, lists its functions and instructions, or
// both. The build uses it to turn the built-in script libraries into the
// chunks the program embeds.
//
//   lua_compiler [-o output] [--cpp file --symbol name] [-n chunkname] [-l] [-p] input
//
//   -o output     write the binary chunk to this file
//   --cpp file    write the binary chunk as a C++ source file that defines the
//   --symbol name   byte array `name` and its size `nameSize`
//   -n chunkname  the chunk's name as messages show it (default "@" + input)
//   -l            list the functions on the standard output stream
//   -p            only check that the input compiles or loads
//
// Exits with 0, with 1 when the input does not compile or load (the message
// goes to the standard error stream), with 2 for a usage or file error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lua/lua.h"
#include "lua/lua_object.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_state.h"

namespace {

struct Input {
    const std::string* bytes;
    bool done;
};

const char* ReadInput(lua_State*, void* ud, size_t* size)
{
    Input* in = static_cast<Input*>(ud);
    if (in->done || in->bytes->empty()) {
        *size = 0;
        return nullptr;
    }
    in->done = true;
    *size = in->bytes->size();
    return in->bytes->data();
}

int WriteOutput(lua_State*, const void* p, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 1;
}

// A constant as the lister shows it: numbers in "%.14g", strings quoted
// (wide ones with an L), control bytes and wide units escaped.
std::string ConstantText(const TObject* o)
{
    char buf[64];
    switch (ttype(o)) {
    case LUA_TNUMBER:
        std::snprintf(buf, sizeof(buf), "%.14g", nvalue(o));
        return buf;
    case LUA_TSTRING:
    case LUA_TWSTRING: {
        bool wide = ttiswstring(o);
        const TString* ts = tsvalue(o);
        std::string out = wide ? "L\"" : "\"";
        for (size_t i = 0; i < ts->len; i++) {
            unsigned c = wide ? getwstr(ts)[i] : static_cast<unsigned char>(getstr(ts)[i]);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c >= 32 && c < 127) {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buf, sizeof(buf), wide ? "\\x%04x" : "\\x%02x", c);
                out += buf;
            }
        }
        return out + "\"";
    }
    default:
        return "nil";
    }
}

std::string RKText(const Proto* f, int x)
{
    if (ISK(x)) return ConstantText(&f->k[x - MAXSTACK]);
    return "R" + std::to_string(x);
}

void ListFunction(const Proto* f, bool main)
{
    std::printf("\n%s <%s:%d> (%d instructions)\n", main ? "main" : "function", getstr(f->source), f->lineDefined,
                f->sizecode);
    std::printf("%d%s params, %d stack, %d upvalues, %d locals, %d constants, %d functions\n", f->numparams,
                f->is_vararg ? "+" : "", f->maxstacksize, f->nups, f->sizelocvars, f->sizek, f->sizep);
    for (int pc = 0; pc < f->sizecode; pc++) {
        Instruction i = f->code[pc];
        OpCode op = GET_OPCODE(i);
        int line = pc < f->sizelineinfo ? f->lineinfo[pc] : 0;
        if (op >= NUM_OPCODES) {
            std::printf("\t%d\t[%d]\t?%d\n", pc + 1, line, static_cast<int>(op));
            continue;
        }
        int a = GETARG_A(i);
        std::printf("\t%d\t[%d]\t%-9s\t", pc + 1, line, luaP_opnames[op]);
        std::string comment;
        switch (getOpMode(op)) {
        case iABC:
            std::printf("%d %d %d", a, GETARG_B(i), GETARG_C(i));
            if (testOpMode(op, OpModeBrk) && ISK(GETARG_B(i))) comment += RKText(f, GETARG_B(i)) + " ";
            if (testOpMode(op, OpModeCrk) && ISK(GETARG_C(i))) comment += RKText(f, GETARG_C(i));
            break;
        case iABx:
            std::printf("%d %d", a, GETARG_Bx(i));
            if (testOpMode(op, OpModeK)) comment = ConstantText(&f->k[GETARG_Bx(i)]);
            break;
        case iAsBx:
            std::printf("%d %d", a, GETARG_sBx(i));
            if (op == OP_JMP || op == OP_FORLOOP || op == OP_TFORPREP)
                comment = "to " + std::to_string(GETARG_sBx(i) + pc + 2);
            break;
        }
        if (!comment.empty()) std::printf("\t; %s", comment.c_str());
        std::printf("\n");
    }
    if (f->sizek > 0) {
        std::printf("constants (%d):\n", f->sizek);
        for (int n = 0; n < f->sizek; n++) std::printf("\t%d\t%s\n", n, ConstantText(&f->k[n]).c_str());
    }
    if (f->sizelocvars > 0) {
        std::printf("locals (%d):\n", f->sizelocvars);
        for (int n = 0; n < f->sizelocvars; n++)
            std::printf("\t%d\t%s\t%d\t%d\n", n, getstr(f->locvars[n].varname), f->locvars[n].startpc + 1,
                        f->locvars[n].endpc + 1);
    }
    if (f->sizeupvalues > 0) {
        std::printf("upvalues (%d):\n", f->sizeupvalues);
        for (int n = 0; n < f->sizeupvalues; n++) std::printf("\t%d\t%s\n", n, getstr(f->upvalues[n]));
    }
    for (int n = 0; n < f->sizep; n++) ListFunction(f->p[n], false);
}

// The error value on the top as text (wide strings by the low byte of each unit).
std::string ErrorText(lua_State* L)
{
    if (lua_type(L, -1) == LUA_TWSTRING) {
        const lua_WChar* w = lua_towstring(L, -1);
        std::string out;
        for (size_t i = 0; i < lua_strlen(L, -1); i++) out += static_cast<char>(w[i] & 0xFF);
        return out;
    }
    const char* s = lua_tostring(L, -1);
    return s != nullptr ? s : "(error object is not a string)";
}

int Usage()
{
    std::fprintf(stderr, "usage: lua_compiler [-o output] [--cpp file --symbol name] [-n chunkname] [-l] [-p] input\n");
    return 2;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// The chunk as a C++ source file defining `symbol` and `symbol`Size.
std::string CppText(const std::string& chunk, const std::string& symbol, const std::string& input)
{
    std::string text = "// Made by lua_compiler from " + input +
                       "; rebuilt with the program.\n#include <cstddef>\n#include <cstdint>\n\nextern const uint8_t " +
                       symbol + "[];\nextern const size_t " + symbol + "Size;\n\nconst uint8_t " + symbol + "[] = {\n";
    char item[8];
    for (size_t i = 0; i < chunk.size(); ++i) {
        std::snprintf(item, sizeof(item), "%u,", static_cast<unsigned char>(chunk[i]));
        text += item;
        if (i % 24 == 23)
            text += '\n';
    }
    text += "\n};\nconst size_t " + symbol + "Size = sizeof(" + symbol + ");\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string cppOutput;
    std::string symbol;
    std::string chunkname;
    std::string input;
    bool list = false;
    bool parseOnly = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if ((arg == "-o" || arg == "-n") && i + 1 < argc) {
            (arg == "-o" ? output : chunkname) = argv[++i];
        } else if ((arg == "--cpp" || arg == "--symbol") && i + 1 < argc) {
            (arg == "--cpp" ? cppOutput : symbol) = argv[++i];
        } else if (arg == "-l") {
            list = true;
        } else if (arg == "-p") {
            parseOnly = true;
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    if (input.empty() || cppOutput.empty() != symbol.empty()) return Usage();
    if (output.empty() && cppOutput.empty() && !list && !parseOnly) return Usage();
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lua_compiler: cannot open %s\n", input.c_str());
        return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (chunkname.empty()) chunkname = "@" + input;

    lua_State* L = lua_open();
    if (L == nullptr) {
        std::fprintf(stderr, "lua_compiler: cannot create a script state\n");
        return 2;
    }
    int exitcode = 0;
    Input reader{&bytes, false};
    if (lua_load(L, ReadInput, &reader, chunkname.c_str()) != 0) {
        std::fprintf(stderr, "lua_compiler: %s\n", ErrorText(L).c_str());
        exitcode = 1;
    } else {
        if (list) ListFunction(static_cast<LClosure*>(clvalue(L->top - 1))->p, true);
        if ((!output.empty() || !cppOutput.empty()) && !parseOnly) {
            std::string chunk;
            lua_dump(L, WriteOutput, &chunk);
            if (!output.empty() && !WriteFile(output, chunk)) {
                std::fprintf(stderr, "lua_compiler: cannot write %s\n", output.c_str());
                exitcode = 2;
            }
            const std::string source = input.substr(input.find_last_of('/') + 1);
            if (!cppOutput.empty() && !WriteFile(cppOutput, CppText(chunk, symbol, source))) {
                std::fprintf(stderr, "lua_compiler: cannot write %s\n", cppOutput.c_str());
                exitcode = 2;
            }
        }
    }
    lua_close(L);
    return exitcode;
}
