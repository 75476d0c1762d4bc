/*
 * Turns the text of an effect into a KEffectDesc, or into an error message, in one forward pass.
 * KParseEffect cuts the text at the first zero byte and hands it to KEffectParser, which reads a
 * line at a time, splits it with KLineTokens and picks a handler from the first word. Handlers for
 * blocks pull further lines from the same cursor until their closing line, so nesting in the text
 * becomes nesting of calls. A problem is stored once and false travels up through the callers to
 * Run, which adds the line number. Shader code is copied raw, and render states are checked
 * against fixed word lists.
 */
#include "render/effects/KEffectFile.h"

#include "base/KText.h"

#include <charconv>
#include <string_view>

namespace {

// One line cut into words, quoted strings and the punctuation < > { } = ; ,
class KLineTokens {
public:
    // Tokens are copies, so they stay valid when the parser moves on to later lines. Every branch
    // moves i forward or leaves the loop. For example, texture=Skin becomes three tokens: texture,
    // = and Skin.
    explicit KLineTokens(std::string_view line)
    {
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                // Treating \r as a blank lets files with \r\n line ends parse the same way, since
                // lines are split at \n only.
                ++i;
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                // A comment is recognised only where a token would begin: "linear //x" gives the
                // token linear, while "linear//x" stays one word. Slashes inside a quoted string
                // are kept as well.
                break;
            } else if (c == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    Broken = true;
                    break;
                }
                // The quotes stay on the token, so a quoted "true" can later be told apart from
                // the bare word true.
                Tokens.push_back(std::string(line.substr(i, close - i + 1)));
                i = close + 1;
            } else if (std::string_view("<>{}=;,").find(c) != std::string_view::npos) {
                Tokens.push_back(std::string(1, c));
                ++i;
            } else {
                size_t end = i;
                while (end < line.size() && std::string_view(" \t\r<>{}=;,\"").find(line[end]) == std::string_view::npos)
                    ++end;
                Tokens.push_back(std::string(line.substr(i, end - i)));
                i = end;
            }
        }
    }

    std::vector<std::string> Tokens;
    bool Broken = false;
};

// Checking the front is enough, because the tokenizer emits a token starting with a quote only
// once it has found the closing one. The size check keeps the stripping of both quotes in range.
bool IsQuoted(const std::string& token) { return token.size() >= 2 && token.front() == '"'; }

std::string Lower(std::string text)
{
    for (char& c : text)
        c = KAsciiLower(c);
    return text;
}

// Accepts 1 to KEffectMaxNameLength ASCII letters, digits and underscores, not starting with a
// digit. Punctuation tokens and quoted strings fail here, which is how a missing name is noticed.
bool IsName(const std::string& token)
{
    if (token.empty() || token.size() > KEffectMaxNameLength)
        return false;
    for (char c : token) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return !(token[0] >= '0' && token[0] <= '9');
}

struct TypeWord {
    const char* Word;
    KEffectParamType Type;
    int Components;
};

// Maps the type words, matched case-sensitively, to a type and component count. int2 to int4 share
// Vector with the float forms, so the description does not keep that they were written as
// integers.
const TypeWord kTypes[] = {
    {"int", KEffectParamType::Int, 1},          {"float", KEffectParamType::Float, 1},
    {"float2", KEffectParamType::Vector, 2},    {"float3", KEffectParamType::Vector, 3},
    {"float4", KEffectParamType::Vector, 4},    {"int2", KEffectParamType::Vector, 2},
    {"int3", KEffectParamType::Vector, 3},      {"int4", KEffectParamType::Vector, 4},
    {"float4x4", KEffectParamType::Matrix, 16}, {"texture", KEffectParamType::Texture, 1},
    {"cube", KEffectParamType::CubeTexture, 1}, {"bool", KEffectParamType::Bool, 1},
    {"sampler", KEffectParamType::Sampler, 1},  {"string", KEffectParamType::String, 1},
    {"texture2D", KEffectParamType::TypedTexture, 1}, {"textureCUBE", KEffectParamType::TypedTexture, 1},
};

// Recursive descent over lines. It keeps views into the caller's text and a reference to the
// caller's description, so both must outlive it. One instance serves one Run, as the cursor and
// counters are never reset.
class KEffectParser {
public:
    KEffectParser(const char* text, size_t length, KEffectDesc& effect) : Text(text, length), Effect(effect) {}

    bool Run(std::string& error)
    {
        while (NextLine()) {
            if (!TopLevelLine()) {
                error = "line " + std::to_string(LineNumber) + ": " + Problem;
                return false;
            }
        }
        // Checked after the whole text is read, so this message carries no line number, unlike the
        // ones from Fail.
        if (Effect.Techniques.empty()) {
            error = "the effect has no technique";
            return false;
        }
        return true;
    }

private:
    bool NextLine()
    {
        if (Position >= Text.size())
            return false;
        size_t end = Text.find('\n', Position);
        if (end == std::string_view::npos)
            end = Text.size();
        Line = Text.substr(Position, end - Position);
        // Steps past the newline. A last line without one leaves Position at Text.size() + 1,
        // which is why the test above uses >= and not ==. A text ending in a newline yields no
        // extra empty line.
        Position = end + 1;
        ++LineNumber;
        return true;
    }

    // Returns false so that callers can write "return Fail(...)". Run reports the line read last,
    // so for a block that is never closed the number is that of the last line of the text.
    bool Fail(const std::string& problem)
    {
        Problem = problem;
        return false;
    }

    // Parameters, structs, samplers, techniques and render states share this one budget across the
    // whole text. With a limit of 4096, the 4096th item passes and the next one fails.
    bool CountItem()
    {
        if (++Items > KEffectMaxItems)
            return Fail("too many declarations");
        return true;
    }

    // Handles one declaration. For a struct or technique it returns only after the closing brace
    // line has been consumed, so Run continues with the line after the block.
    bool TopLevelLine()
    {
        KLineTokens line(Line);
        if (line.Broken)
            return Fail("unterminated string");
        const auto& t = line.Tokens;
        if (t.empty())
            return true;
        if (t[0] == "param")
            return ParamLine(t, 1, Effect.Params);
        if (t[0] == "struct")
            return StructBlock(t, 1, Effect.Params, 1);
        if (t[0] == "sampler")
            return SamplerLine(t);
        if (t[0] == "technique")
            return TechniqueBlock(t);
        return Fail("unknown declaration '" + t[0] + "'");
    }

    // <type> <name> [< annotations >]
    bool ParamLine(const std::vector<std::string>& t, size_t at, std::vector<KEffectParamDesc>& into)
    {
        // at is the index of the type word: 1 after the keyword param, 0 for struct members, which
        // are written without a keyword.
        if (!CountItem())
            return false;
        if (t.size() < at + 2)
            return Fail("a parameter needs a type and a name");
        KEffectParamDesc param;
        const TypeWord* type = nullptr;
        for (const TypeWord& word : kTypes)
            if (t[at] == word.Word)
                type = &word;
        if (!type)
            return Fail("unknown parameter type '" + t[at] + "'");
        if (!IsName(t[at + 1]))
            return Fail("bad parameter name '" + t[at + 1] + "'");
        param.Type = type->Type;
        param.Components = type->Components;
        param.Name = t[at + 1];
        size_t next = at + 2;
        if (!Annotations(t, next, param.Annotations))
            return false;
        // Annotations leaves next just past what it used, so anything left over is an error,
        // including a closing semicolon: "param float Glow ;" is rejected.
        if (next != t.size())
            return Fail("unexpected '" + t[next] + "' after parameter " + param.Name);
        into.push_back(std::move(param));
        return true;
    }

    // < name = value ; name = value >
    bool Annotations(const std::vector<std::string>& t, size_t& at, std::vector<KEffectAnnotation>& into)
    {
        // Annotations are optional. Without an opening < the index stays where it was and the
        // caller goes on from the same token.
        if (at >= t.size() || t[at] != "<")
            return true;
        ++at;
        while (at < t.size() && t[at] != ">") {
            // Separators may be repeated, trail the last entry or be left out, since each entry is
            // recognised by its own name = value shape.
            if (t[at] == ";" || t[at] == ",") {
                ++at;
                continue;
            }
            // An optional type word before the name, as in "string Scope = ...".
            if (at + 1 < t.size() && t[at + 1] != "=" && IsName(t[at]))
                ++at;
            // In "string Scope = ..." the step above moved at from string to Scope. The type word
            // is not kept; the kind of the annotation comes from the value itself. The bound is
            // tested first, so the value at at + 2 can be read below.
            if (at + 2 >= t.size() || !IsName(t[at]) || t[at + 1] != "=")
                return Fail("bad annotation");
            KEffectAnnotation annotation;
            annotation.Name = t[at];
            if (!AnnotationValue(t[at + 2], annotation))
                return false;
            into.push_back(std::move(annotation));
            at += 3;
        }
        if (at >= t.size())
            return Fail("annotations are not closed with '>'");
        ++at;
        return true;
    }

    bool AnnotationValue(const std::string& token, KEffectAnnotation& annotation)
    {
        if (IsQuoted(token)) {
            annotation.Type = KEffectAnnotation::Kind::String;
            annotation.Text = token.substr(1, token.size() - 2);
            return true;
        }
        std::string lower = Lower(token);
        if (lower == "true" || lower == "false") {
            annotation.Type = KEffectAnnotation::Kind::Bool;
            annotation.Bool = lower == "true";
            return true;
        }
        float number = 0.0f;
        auto result = std::from_chars(token.data(), token.data() + token.size(), number);
        // The whole token has to be a number. For "1.5f" the conversion stops at the f, short of
        // the end, so the value is refused; one out of float range is refused through ec.
        if (result.ec != std::errc() || result.ptr != token.data() + token.size())
            return Fail("bad annotation value '" + token + "'");
        annotation.Type = KEffectAnnotation::Kind::Number;
        annotation.Number = number;
        return true;
    }

    // struct <name> [< annotations >] {  members...  }
    bool StructBlock(const std::vector<std::string>& t, size_t at, std::vector<KEffectParamDesc>& into, int depth)
    {
        // A top-level struct has depth 1, so KEffectMaxStructDepth levels are accepted and the
        // next one fails. This bounds the recursion that the text can cause.
        if (depth > KEffectMaxStructDepth)
            return Fail("structs nest too deep");
        if (!CountItem())
            return false;
        if (t.size() < at + 2 || !IsName(t[at]))
            return Fail("a struct needs a name and '{'");
        KEffectParamDesc structure;
        structure.Type = KEffectParamType::Struct;
        structure.Name = t[at];
        size_t next = at + 1;
        if (!Annotations(t, next, structure.Annotations))
            return false;
        // Tests the count first, so t[next] is read only when exactly one token is left. Members
        // must therefore begin on the next line.
        if (next + 1 != t.size() || t[next] != "{")
            return Fail("a struct's line ends with '{'");
        while (NextLine()) {
            KLineTokens line(Line);
            if (line.Broken)
                return Fail("unterminated string");
            const auto& m = line.Tokens;
            if (m.empty())
                continue;
            // The brace must stand alone. A line "};" falls through to ParamLine and fails there
            // as an unknown type. The struct is moved to its parent only here, once all its
            // members are in.
            if (m.size() == 1 && m[0] == "}") {
                into.push_back(std::move(structure));
                return true;
            }
            bool ok = m[0] == "struct" ? StructBlock(m, 1, structure.Members, depth + 1)
                                       : ParamLine(m, 0, structure.Members);
            if (!ok)
                return false;
        }
        return Fail("struct " + structure.Name + " is not closed");
    }

    bool ParseFilter(const std::string& value, KEffectSamplerDesc& sampler)
    {
        if (value == "point")
            sampler.Filter = KEffectFilter::Point;
        else if (value == "linear")
            sampler.Filter = KEffectFilter::Linear;
        else
            return Fail("bad filter '" + value + "'");
        return true;
    }

    bool ParseMip(const std::string& value, KEffectSamplerDesc& sampler)
    {
        if (value == "none")
            sampler.Mip = KEffectMip::None;
        else if (value == "point")
            sampler.Mip = KEffectMip::Point;
        else if (value == "linear")
            sampler.Mip = KEffectMip::Linear;
        else
            return Fail("bad mip filter '" + value + "'");
        return true;
    }

    bool ParseWrap(const std::string& value, KEffectWrap& wrap)
    {
        if (value == "wrap")
            wrap = KEffectWrap::Wrap;
        else if (value == "clamp")
            wrap = KEffectWrap::Clamp;
        else if (value == "mirror")
            wrap = KEffectWrap::Mirror;
        else
            return Fail("bad wrap '" + value + "'");
        return true;
    }

    // sampler <uniform> texture=<param> [filter=..] [mip=..] [wrap=..] [wrapu=..] [wrapv=..]
    bool SamplerLine(const std::vector<std::string>& t)
    {
        if (!CountItem())
            return false;
        if (t.size() < 2 || !IsName(t[1]))
            return Fail("a sampler needs a name");
        KEffectSamplerDesc sampler;
        sampler.Uniform = t[1];
        // Each option takes three tokens. In "sampler Diffuse texture=Skin filter=linear" there
        // are 8 tokens, so i is 2, then 5, and the loop ends at 8. Options not given keep the
        // defaults of KEffectSamplerDesc.
        for (size_t i = 2; i < t.size(); i += 3) {
            if (i + 2 >= t.size() || t[i + 1] != "=")
                return Fail("sampler options are key=value");
            std::string key = Lower(t[i]);
            std::string value = Lower(t[i + 2]);
            bool ok = true;
            if (key == "texture") {
                if (!IsName(t[i + 2]))
                    return Fail("bad sampler texture");
                // Takes the token as written, not the lower-cased value, because the case of a
                // parameter name matters.
                sampler.Texture = t[i + 2];
            } else if (key == "filter") {
                ok = ParseFilter(value, sampler);
            } else if (key == "mip") {
                ok = ParseMip(value, sampler);
            } else if (key == "wrap") {
                // Sets both directions, and later options overwrite earlier ones: "wrap=clamp
                // wrapu=mirror" ends with mirror in U and clamp in V, while the reverse order
                // gives clamp in both.
                ok = ParseWrap(value, sampler.WrapU) && ParseWrap(value, sampler.WrapV);
            } else if (key == "wrapu") {
                ok = ParseWrap(value, sampler.WrapU);
            } else if (key == "wrapv") {
                ok = ParseWrap(value, sampler.WrapV);
            } else {
                return Fail("unknown sampler option '" + t[i] + "'");
            }
            if (!ok)
                return false;
        }
        if (sampler.Texture.empty())
            return Fail("sampler " + sampler.Uniform + " names no texture");
        Effect.Samplers.push_back(std::move(sampler));
        return true;
    }

    // technique <name> {  pass <name> { ... }  }
    bool TechniqueBlock(const std::vector<std::string>& t)
    {
        if (!CountItem())
            return false;
        if (t.size() != 3 || !IsName(t[1]) || t[2] != "{")
            return Fail("a technique reads 'technique <name> {'");
        KEffectTechniqueDesc technique;
        technique.Name = t[1];
        while (NextLine()) {
            KLineTokens line(Line);
            if (line.Broken)
                return Fail("unterminated string");
            const auto& p = line.Tokens;
            if (p.empty())
                continue;
            if (p.size() == 1 && p[0] == "}") {
                if (technique.Passes.empty())
                    return Fail("technique " + technique.Name + " has no pass");
                // Added only when closed and holding at least one pass, so each technique in a
                // successful result has a pass to draw with.
                Effect.Techniques.push_back(std::move(technique));
                return true;
            }
            if (p.size() != 3 || p[0] != "pass" || !IsName(p[1]) || p[2] != "{")
                return Fail("a pass reads 'pass <name> {'");
            KEffectPassDesc pass;
            pass.Name = p[1];
            if (!PassBody(pass))
                return false;
            technique.Passes.push_back(std::move(pass));
        }
        return Fail("technique " + technique.Name + " is not closed");
    }

    bool PassBody(KEffectPassDesc& pass)
    {
        while (NextLine()) {
            KLineTokens line(Line);
            // A line such as vertex """ always looks broken to the tokenizer: the first two quotes
            // form an empty string and the third has no partner. The word before them is already
            // in Tokens, so the line is let through and CodeBlock checks the quotes itself.
            if (line.Broken && Line.find("\"\"\"") == std::string_view::npos)
                return Fail("unterminated string");
            const auto& s = line.Tokens;
            if (s.empty() && Line.find("\"\"\"") == std::string_view::npos)
                continue;
            if (s.size() == 1 && s[0] == "}") {
                if (pass.VertexCode.empty() || pass.FragmentCode.empty())
                    return Fail("pass " + pass.Name + " needs vertex and fragment code");
                return true;
            }
            std::string first = s.empty() ? std::string() : s[0];
            if (first == "vertex" || first == "fragment") {
                std::string& code = first == "vertex" ? pass.VertexCode : pass.FragmentCode;
                // Non-empty code means the block was already given. This also holds for a block
                // without lines, because CodeBlock stores a newline for it.
                if (!code.empty())
                    return Fail("pass " + pass.Name + " has two " + first + " blocks");
                if (!CodeBlock(code))
                    return false;
                continue;
            }
            if (!CountItem())
                return false;
            if (s.size() != 2)
                return Fail("a render state reads '<state> <value>'");
            // Names and values are lower-cased first because KIsKnownEffectState compares exactly;
            // the error message quotes the original spelling.
            KEffectStateDesc state{Lower(s[0]), Lower(s[1])};
            if (!KIsKnownEffectState(state.Name, state.Value))
                return Fail("unknown render state '" + s[0] + " " + s[1] + "'");
            pass.States.push_back(std::move(state));
        }
        return Fail("pass " + pass.Name + " is not closed");
    }

    // The rest of the opening line must be the three quotes; the code runs to a
    // line that holds only three quotes.
    bool CodeBlock(std::string& code)
    {
        size_t quotes = Line.find("\"\"\"");
        if (quotes == std::string_view::npos)
            return Fail("code starts with \"\"\"");
        std::string_view rest = Line.substr(quotes + 3);
        if (rest.find_first_not_of(" \t\r") != std::string_view::npos)
            return Fail("nothing may follow the opening \"\"\"");
        // Kept because LineNumber runs on to the end of the text when the closing quotes are
        // missing, and the message should point at the opening line too.
        int startLine = LineNumber;
        while (NextLine()) {
            std::string_view trimmed = Line;
            while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
                trimmed.remove_prefix(1);
            while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r'))
                trimmed.remove_suffix(1);
            if (trimmed == "\"\"\"") {
                if (code.empty())
                    code = "\n"; // an empty block is still a block; the compiler will say what is wrong
                return true;
            }
            // Appends the untrimmed line without tokenizing it, so braces, quotes and // have no
            // meaning to the parser here. One newline per source line means line n of the code is
            // line startLine + n of the file.
            code.append(Line.data(), Line.size());
            code += '\n';
        }
        return Fail("code block from line " + std::to_string(startLine) + " is not closed");
    }

    std::string_view Text;
    KEffectDesc& Effect;
    size_t Position = 0;
    // The line read last, without its newline. CodeBlock looks at it again after PassBody has
    // tokenized it, so no NextLine may come between the two.
    std::string_view Line;
    int LineNumber = 0;
    size_t Items = 0;
    std::string Problem;
};

bool OneOf(const std::string& value, std::initializer_list<const char*> choices)
{
    for (const char* choice : choices)
        if (value == choice)
            return true;
    return false;
}

} // namespace

// Expects both words in lower case. An unknown name and a known name with a value outside its list
// both give false.
bool KIsKnownEffectState(const std::string& name, const std::string& value)
{
    if (OneOf(name, {"blend", "zenable", "zwrite", "scissor"}))
        return OneOf(value, {"on", "off"});
    if (OneOf(name, {"srcblend", "destblend"}))
        return OneOf(value, {"zero", "one", "srccolor", "invsrccolor", "srcalpha", "invsrcalpha", "destalpha",
                             "invdestalpha", "destcolor", "invdestcolor"});
    if (name == "blendop")
        return OneOf(value, {"add", "subtract", "revsubtract", "min", "max"});
    if (name == "zfunc")
        return OneOf(value, {"never", "less", "equal", "lessequal", "greater", "notequal", "greaterequal", "always"});
    if (name == "cull")
        return OneOf(value, {"none", "cw", "ccw"});
    if (name == "colorwrite") {
        if (value == "none")
            return true;
        // Without this test an empty value would pass, since the loop below would find no wrong
        // letter. Otherwise any mix of the four letters is accepted, in any order and with
        // repeats: "bgr" passes, "rgx" does not.
        if (value.empty())
            return false;
        for (char c : value)
            if (std::string_view("rgba").find(c) == std::string_view::npos)
                return false;
        return true;
    }
    return false;
}

bool KParseEffect(const char* text, size_t length, KEffectDesc& effect, std::string& error)
{
    // Clears the results first, so nothing from an earlier parse survives, even when text is null.
    effect = KEffectDesc();
    error.clear();
    if (!text) {
        error = "no text";
        return false;
    }
    // A terminating zero from the stream manager is not part of the text.
    std::string_view view(text, length);
    size_t nul = view.find('\0');
    // The first zero byte ends the text wherever it stands: with length 10 and a zero at index 7,
    // only the first 7 characters are parsed.
    if (nul != std::string_view::npos)
        length = nul;
    KEffectParser parser(text, length, effect);
    if (!parser.Run(error)) {
        // The parser fills effect in place, so a late error leaves earlier declarations in it.
        // Resetting it means a caller sees either a complete description or an empty one.
        effect = KEffectDesc();
        return false;
    }
    return true;
}
