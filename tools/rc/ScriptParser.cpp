/*
 * Turns script text into the lists of a ResourceScript by recursive descent over a token list made
 * up front. Run loops over statements. Statement handles a directive, or reads an id and a type
 * and calls the method for that type, which fills a local record and appends it to the shared
 * script once its body has parsed. Numbers go through Expression, which looks names up among the
 * defines read so far, so a #define must come before its use. The first fault throws ScriptError,
 * and the partly filled script is lost with it.
 */
#include "tools/rc/ResourceScript.h"

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowStyles.h"
#include "tools/rc/ScriptLexer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

ScriptError::ScriptError(const fs::path& file, int line, const std::string& message)
    : std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + message)
{
}

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// `from` and `line` are the place that names the file, so an unreadable file is reported where the
// script asks for it.
std::string ReadWholeFile(const fs::path& path, const fs::path& from, int line)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScriptError(from, line, "cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Hotspot of a cursor image: the x_hot y_hot of an XPM header, or the first
// entry of a .cur directory; (0, 0) otherwise.
void ReadHotspot(const std::string& bytes, int& x, int& y)
{
    // A .cur file has a 6-byte header (0, then type 2) and 16-byte entries, so 22 bytes hold the
    // first entry. Its hotspot words lie 4 bytes into the entry, at offsets 10 and 12, low byte
    // first: 0F 00 gives 15.
    if (bytes.size() >= 22 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 2 && bytes[3] == 0) {
        auto u16 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
        x = u16(10);
        y = u16(12);
        return;
    }
    if (bytes.rfind("/* XPM */", 0) != 0)
        return;
    // The header is the first quoted string. Without an opening quote, npos is carried into
    // `close`, so one test covers both quotes.
    size_t open = bytes.find('"');
    size_t close = open == std::string::npos ? open : bytes.find('"', open + 1);
    if (close == std::string::npos)
        return;
    std::istringstream header(bytes.substr(open + 1, close - open - 1));
    int w, h, colours, chars;
    if (header >> w >> h >> colours >> chars) {
        int hx, hy;
        // The hotspot pair is optional in XPM: "32 32 3 1 15 2" gives (15, 2), while "32 32 3 1"
        // leaves x and y as the caller set them.
        if (header >> hx >> hy) {
            x = hx;
            y = hy;
        }
    }
}

// Parses one file into a ResourceScript it doesn't own. An included file gets a Parser of its own,
// with its own path for messages and relative names but the same script.
class Parser {
public:
    Parser(const fs::path& file, ResourceScript& script) : file_(file), script_(script) {}

    void Run(const std::string& text)
    {
        tokens_ = TokenizeScript(text, file_);
        pos_ = 0;
        while (Peek().kind != ScriptToken::End)
            Statement();
    }

private:
    const fs::path file_;
    ResourceScript& script_;
    // Filled before the first statement and not changed while parsing, so token references held
    // across Next() stay valid.
    std::vector<ScriptToken> tokens_;
    size_t pos_ = 0;
    // Names are kept as written, case included. A later #define of the same name replaces the
    // value.
    std::map<std::string, std::uint32_t> defines_;

    // Looking past the end gives the last token, which is End. The list must not be empty, or
    // size() - 1 would wrap around.
    const ScriptToken& Peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    // Stays on End instead of passing it, so a method that runs off the script keeps seeing End
    // and fails on it.
    const ScriptToken& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    [[noreturn]] void Fail(const std::string& message, const ScriptToken& at) const { throw ScriptError(file_, at.line, message); }
    [[noreturn]] void Fail(const std::string& message) const { Fail(message, Peek()); }

    static std::string Describe(const ScriptToken& token)
    {
        switch (token.kind) {
        case ScriptToken::End: return "end of file";
        case ScriptToken::String: return "\"" + token.text + "\"";
        default: return "'" + token.text + "'";
        }
    }

    // The script may write keywords in any case, but `word` must be given in capitals. A quoted
    // string with the same letters doesn't match.
    bool IsName(const char* word, size_t ahead = 0) const
    {
        const ScriptToken& token = Peek(ahead);
        return token.kind == ScriptToken::Name && Upper(token.text) == word;
    }
    bool IsSymbol(char symbol) const { return Peek().kind == ScriptToken::Symbol && Peek().text[0] == symbol; }
    bool Accept(char symbol)
    {
        if (!IsSymbol(symbol))
            return false;
        Next();
        return true;
    }
    void Expect(char symbol)
    {
        if (!Accept(symbol))
            Fail(std::string("expected '") + symbol + "' but found " + Describe(Peek()));
    }
    std::string ExpectString()
    {
        if (Peek().kind != ScriptToken::String)
            Fail("expected a string but found " + Describe(Peek()));
        return Next().text;
    }
    // BEGIN and '{' are interchangeable, as are END and '}' in AtEnd; the two ends of a block need
    // not use the same style.
    void Begin()
    {
        if (IsName("BEGIN") || IsSymbol('{')) {
            Next();
            return;
        }
        Fail("expected BEGIN but found " + Describe(Peek()));
    }
    // Consumes the end of a block when it finds it, so ask once per round of a loop. The end of
    // the script throws, which keeps the loops over a block from running forever.
    bool AtEnd()
    {
        if (Peek().kind == ScriptToken::End)
            Fail("missing END");
        if (IsName("END") || IsSymbol('}')) {
            Next();
            return true;
        }
        return false;
    }

    // The first hit wins, in this order: the script's defines, window styles, virtual keys, common
    // dialog ids, standard ids. A define can therefore override a built-in name. Unlike keywords,
    // these names are case-sensitive.
    std::uint32_t NameValue(const ScriptToken& token) const
    {
        if (auto it = defines_.find(token.text); it != defines_.end())
            return it->second;
        for (const StyleName& style : StyleNames) {
            if (token.text == style.name)
                return style.value;
        }
        for (const VirtualKeyName& key : VirtualKeyNames) {
            if (token.text == key.name)
                return key.value;
        }
        // IDC_STATIC turns into 0xFFFFFFFF on return, and Int() makes it -1 again for a control
        // id.
        static const std::pair<const char*, int> commonIds[] = {
            {"IDC_STATIC", -1}, {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3},
            {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
        };
        for (auto [name, value] : commonIds) {
            if (token.text == name)
                return static_cast<std::uint32_t>(value);
        }
        for (const StandardIdName& id : StandardIdNames) {
            if (token.text == id.name)
                return id.value;
        }
        Fail("unknown name '" + token.text + "'", token);
    }

    std::uint32_t Primary()
    {
        const ScriptToken& token = Next();
        if (token.kind == ScriptToken::Number)
            return token.number;
        if (token.kind == ScriptToken::Name)
            return NameValue(token);
        // Negates just the next operand. Unsigned arithmetic wraps, so -1 is 0xFFFFFFFF.
        if (token.kind == ScriptToken::Symbol && token.text == "-")
            return 0u - Primary();
        if (token.kind == ScriptToken::Symbol && token.text == "(") {
            std::uint32_t value = Expression();
            Expect(')');
            return value;
        }
        Fail("expected a number but found " + Describe(token), token);
    }

    // '|' and '+' rank equally and apply from left to right: 1 | 1 + 1 is (1 | 1) + 1 = 2, not 3.
    // There is no subtraction; a '-' after an operand ends the expression and is left to the
    // caller.
    std::uint32_t Expression()
    {
        std::uint32_t value = Primary();
        for (;;) {
            if (Accept('|'))
                value |= Primary();
            else if (Accept('+'))
                value += Primary();
            else
                return value;
        }
    }

    int Int() { return static_cast<int>(Expression()); }

    // A style list: "A | B | NOT C" applied to the defaults.
    std::uint32_t Style(std::uint32_t value)
    {
        // Terms apply in order, so a later one wins: from WS_CHILD | WS_VISIBLE, "NOT WS_VISIBLE |
        // WS_TABSTOP" leaves WS_CHILD | WS_TABSTOP.
        do {
            bool remove = IsName("NOT");
            if (remove)
                Next();
            // Not Expression, which would take the next '|' itself and then fail on a NOT behind
            // it.
            std::uint32_t bits = Primary();
            if (remove)
                value &= ~bits;
            else
                value |= bits;
        } while (Accept('|'));
        return value;
    }

    // Names are relative to the folder of the file being parsed, not to the current directory:
    // res\main.bmp named in app/a.rc gives app/res/main.bmp. An absolute name replaces the folder,
    // as the path operator does.
    fs::path Resolve(const std::string& name) const
    {
        std::string posix = name;
        std::replace(posix.begin(), posix.end(), '\\', '/');
        return file_.parent_path() / posix;
    }

    // Works on the text after '#'. It also runs on a Parser that has no tokens, the one made for
    // an include, so its failures must pass `token`; the shorter Fail would peek into an empty
    // list.
    void Directive(const ScriptToken& token)
    {
        std::istringstream line(token.text);
        std::string word;
        line >> word;
        if (word == "define") {
            std::string name, rest;
            line >> name;
            std::getline(line, rest);
            // Tokenizing the rest drops block comments. A valid value is exactly two tokens, the
            // number and End: "#define A 100" passes, while "#define A -1" and "#define A (1)"
            // fail.
            std::vector<ScriptToken> value = TokenizeScript(rest, file_);
            if (name.empty() || value.size() != 2 || value[0].kind != ScriptToken::Number)
                Fail("#define needs a name and a number", token);
            defines_[name] = value[0].number;
        } else if (word == "include") {
            std::string rest;
            std::getline(line, rest);
            size_t open = rest.find('"');
            size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
            if (close == std::string::npos)
                Fail("#include needs a quoted file name", token);
            fs::path header = Resolve(rest.substr(open + 1, close - open - 1));
            std::string text = ReadWholeFile(header, file_, token.line);
            script_.inputs.push_back(header);
            // The header starts with the names known so far and hands the whole set back
            // afterwards, so a value it redefines also changes for the rest of the script. Nested
            // headers take the same route.
            Parser included(header, script_);
            included.defines_ = defines_;
            // The tokens go straight to Directive and not through Run, because a resource in an
            // included file is a fault.
            for (const ScriptToken& other : TokenizeScript(text, header)) {
                if (other.kind == ScriptToken::Directive)
                    included.Directive(other);
                else if (other.kind != ScriptToken::End)
                    included.Fail("an included file may hold only directives", other);
            }
            defines_ = included.defines_;
        } else if (word == "pragma" || word == "undef") {
            // code pages and the like: nothing to do
        } else {
            Fail("unsupported directive #" + word, token);
        }
    }

    // Directives are taken between resources. One inside a BEGIN block reaches that block's
    // method, which fails on it as an unexpected token.
    void Statement()
    {
        const ScriptToken& first = Peek();
        if (first.kind == ScriptToken::Directive) {
            Next();
            Directive(first);
            return;
        }
        // STRINGTABLE and LANGUAGE are tested first because no id comes before them; Expression
        // would look them up as names and fail.
        if (IsName("STRINGTABLE")) {
            Next();
            StringTable();
            return;
        }
        if (IsName("LANGUAGE")) {
            Next();
            // Both language values must parse, but they are not kept.
            Expression();
            Expect(',');
            Expression();
            return;
        }
        // Kept so that a duplicate is reported on the line of its id.
        const ScriptToken& idToken = Peek();
        std::uint32_t id = Expression();
        const ScriptToken& type = Next();
        if (type.kind != ScriptToken::Name && type.kind != ScriptToken::String)
            Fail("expected a resource type but found " + Describe(type), type);
        // A quoted type leaves `kind` empty and goes to Data with its text, so 5 "MENU" "a.bin" is
        // plain data and not a menu. Other unquoted types end up there too, with their case kept.
        std::string kind = type.kind == ScriptToken::Name ? Upper(type.text) : "";
        if (kind == "MENU" || kind == "MENUEX")
            Menu(id, idToken);
        else if (kind == "ACCELERATORS")
            Accelerators(id, idToken);
        else if (kind == "DIALOGEX" || kind == "DIALOG")
            Dialog(id, idToken);
        else if (kind == "TOOLBAR")
            Toolbar(id, idToken);
        else if (kind == "BITMAP" || kind == "CURSOR" || kind == "ICON")
            Data(kind, id, idToken);
        else if (kind == "VERSIONINFO" || kind == "DLGINIT" || kind == "RCDATA")
            Fail("unsupported resource type " + type.text, type);
        else
            Data(type.text, id, idToken);
    }

    // These words are accepted in any number and order and leave no trace in the result.
    void MemoryOptions()
    {
        while (IsName("DISCARDABLE") || IsName("MOVEABLE") || IsName("FIXED") || IsName("PURE") || IsName("IMPURE")
               || IsName("PRELOAD") || IsName("LOADONCALL"))
            Next();
    }

    // Compares with what is stored so far, for any list whose entries have an `id`. The callers
    // run it before reading the content, so a duplicate is reported ahead of faults inside it.
    template <typename List>
    void CheckUnique(const List& list, std::uint32_t id, const ScriptToken& at, const char* what)
    {
        for (const auto& entry : list) {
            if (entry.id == id)
                Fail(std::string("duplicate ") + what + " " + std::to_string(id), at);
        }
    }

    void Menu(std::uint32_t id, const ScriptToken& at)
    {
        CheckUnique(script_.menus, id, at, "menu");
        MemoryOptions();
        ScriptMenu menu{id, {}};
        MenuItems(menu, 0);
        script_.menus.push_back(std::move(menu));
    }

    std::uint32_t MenuOptions()
    {
        std::uint32_t flags = 0;
        // Commas between options may be left out, so the loop also goes on when a name follows
        // directly.
        while (Accept(',') || Peek().kind == ScriptToken::Name) {
            const ScriptToken& option = Peek();
            if (option.kind != ScriptToken::Name)
                Fail("expected a menu option but found " + Describe(option));
            std::string word = Upper(option.text);
            if (word == "CHECKED")
                flags |= MF_CHECKED;
            else if (word == "GRAYED")
                flags |= MF_GRAYED;
            else if (word == "INACTIVE")
                flags |= MF_DISABLED;
            else if (word == "MENUBREAK")
                flags |= MF_MENUBREAK;
            else if (word == "MENUBARBREAK")
                flags |= MF_MENUBARBREAK;
            else if (word == "HELP")
                flags |= MF_HELP;
            else if (word == "MENUITEM" || word == "POPUP" || word == "END" || word == "BEGIN")
                break;
            else
                Fail("unknown menu option " + option.text);
            Next();
        }
        return flags;
    }

    // Flattens the menu tree into one list in script order, with `depth` telling the nesting: a
    // popup File holding Open and Exit gives depths 0, 1, 1. Each nested call consumes its own
    // BEGIN and END.
    void MenuItems(ScriptMenu& menu, int depth)
    {
        Begin();
        while (!AtEnd()) {
            if (IsName("POPUP")) {
                Next();
                ScriptMenuItem item{depth, MF_POPUP, 0, ExpectString()};
                item.flags |= MenuOptions();
                // Added before its children, so that a popup stands directly ahead of its items.
                // Its id stays 0.
                menu.items.push_back(item);
                MenuItems(menu, depth + 1);
            } else if (IsName("MENUITEM")) {
                Next();
                if (IsName("SEPARATOR")) {
                    Next();
                    menu.items.push_back({depth, MF_SEPARATOR, 0, {}});
                    continue;
                }
                ScriptMenuItem item{depth, 0, 0, ExpectString()};
                Expect(',');
                item.id = Expression();
                item.flags |= MenuOptions();
                menu.items.push_back(item);
            } else {
                Fail("expected MENUITEM or POPUP but found " + Describe(Peek()));
            }
        }
    }

    // What a key means depends on VIRTKEY, which follows it, so the key is read first and adjusted
    // or refused after the options.
    void Accelerators(std::uint32_t id, const ScriptToken& at)
    {
        CheckUnique(script_.accelerators, id, at, "accelerator table");
        MemoryOptions();
        ScriptAcceleratorTable table{id, {}};
        Begin();
        while (!AtEnd()) {
            const ScriptToken& event = Peek();
            ScriptAccelerator entry;
            bool isString = event.kind == ScriptToken::String;
            std::string keyText;
            if (isString) {
                keyText = Next().text;
                // "^C" is a control character: 'C' is 67 and '@' is 64, which gives key 3, and
                // "^c" gives the same. A lone "^" is already one character and stays a caret.
                if (keyText.size() == 2 && keyText[0] == '^')
                    keyText = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(keyText[1])) - '@'));
                if (keyText.size() != 1)
                    Fail("an accelerator key is one character", event);
                entry.key = static_cast<unsigned char>(keyText[0]);
            } else {
                entry.key = static_cast<std::uint16_t>(Expression());
            }
            Expect(',');
            entry.command = Expression();
            // Options apply in order, so the last of VIRTKEY and ASCII decides.
            while (Accept(',')) {
                const ScriptToken& option = Next();
                std::string word = option.kind == ScriptToken::Name ? Upper(option.text) : "";
                if (word == "VIRTKEY")
                    entry.flags |= FVIRTKEY;
                else if (word == "ASCII")
                    entry.flags &= ~FVIRTKEY;
                else if (word == "NOINVERT")
                    entry.flags |= FNOINVERT;
                else if (word == "SHIFT")
                    entry.flags |= FSHIFT;
                else if (word == "CONTROL")
                    entry.flags |= FCONTROL;
                else if (word == "ALT")
                    entry.flags |= FALT;
                else
                    Fail("unknown accelerator option " + Describe(option), option);
            }
            // Virtual-key codes of letters equal their capitals, so "a" with VIRTKEY becomes 65.
            // Without it the character keeps its case.
            if (isString && (entry.flags & FVIRTKEY))
                entry.key = static_cast<std::uint16_t>(std::toupper(entry.key));
            if (!isString && !(entry.flags & FVIRTKEY))
                Fail("a numeric accelerator key needs VIRTKEY", event);
            table.entries.push_back(entry);
        }
        script_.accelerators.push_back(std::move(table));
    }

    // Strings of several tables land in one list, so an id must be unique in the whole script and
    // not just in its table. Each string is stored as soon as it is read.
    void StringTable()
    {
        MemoryOptions();
        Begin();
        while (!AtEnd()) {
            const ScriptToken& at = Peek();
            std::uint32_t id = Expression();
            // The result is ignored because the comma between id and text is optional.
            Accept(',');
            CheckUnique(script_.strings, id, at, "string");
            script_.strings.push_back({id, ExpectString()});
        }
    }

    // The button size comes before the block. Buttons keep their script order, and a separator is
    // stored as 0, so command id 0 can't be told from a separator.
    void Toolbar(std::uint32_t id, const ScriptToken& at)
    {
        CheckUnique(script_.toolbars, id, at, "toolbar");
        MemoryOptions();
        ScriptToolbar toolbar{id, Int(), 0, {}};
        Expect(',');
        toolbar.buttonHeight = Int();
        Begin();
        while (!AtEnd()) {
            if (IsName("SEPARATOR")) {
                Next();
                toolbar.buttons.push_back(0);
            } else if (IsName("BUTTON")) {
                Next();
                toolbar.buttons.push_back(Expression());
            } else {
                Fail("expected BUTTON or SEPARATOR but found " + Describe(Peek()));
            }
        }
        script_.toolbars.push_back(std::move(toolbar));
    }

    // Stores the file's bytes unchanged, headers included. Type and id together form the key, so a
    // bitmap and a cursor may share a number; that is why CheckUnique isn't used.
    void Data(const std::string& type, std::uint32_t id, const ScriptToken& at)
    {
        for (const ScriptData& entry : script_.data) {
            if (entry.type == type && entry.id == id)
                Fail("duplicate " + type + " " + std::to_string(id), at);
        }
        MemoryOptions();
        // Taken before ExpectString moves on, so a read failure names the line of the file name.
        const ScriptToken& name = Peek();
        fs::path path = Resolve(ExpectString());
        std::string bytes = ReadWholeFile(path, file_, name.line);
        // A file embedded twice is listed twice.
        script_.inputs.push_back(path);
        ScriptData entry{type, id, std::vector<unsigned char>(bytes.begin(), bytes.end()), 0, 0};
        if (type == "CURSOR")
            ReadHotspot(bytes, entry.hotspotX, entry.hotspotY);
        script_.data.push_back(std::move(entry));
    }

    // Reads the position, an optional help id, header clauses in any order, then the controls.
    // When a clause is repeated, the last one counts.
    void Dialog(std::uint32_t id, const ScriptToken& at)
    {
        CheckUnique(script_.dialogs, id, at, "dialog");
        MemoryOptions();
        ScriptDialog dialog;
        dialog.id = id;
        dialog.x = Int();
        Expect(',');
        dialog.y = Int();
        Expect(',');
        dialog.cx = Int();
        Expect(',');
        dialog.cy = Int();
        if (Accept(','))
            Expression(); // help id
        // Holds only without a STYLE clause, which starts from 0 and replaces the whole set.
        dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        for (;;) {
            if (IsName("STYLE")) {
                Next();
                dialog.style = Style(0);
            } else if (IsName("EXSTYLE")) {
                Next();
                dialog.exStyle = Style(0);
            } else if (IsName("CAPTION")) {
                Next();
                dialog.caption = ExpectString();
            } else if (IsName("FONT")) {
                Next();
                dialog.fontPointSize = Int();
                Expect(',');
                dialog.fontFace = ExpectString();
                while (Accept(','))
                    Expression(); // weight, italic, character set
            } else if (IsName("MENU") || IsName("CLASS")) {
                Fail("dialog " + Peek().text + " is not supported");
            } else if (IsName("LANGUAGE")) {
                Next();
                Expression();
                Expect(',');
                Expression();
            } else {
                break;
            }
        }
        // Must wait until the clauses are read: a STYLE after FONT would overwrite the bit.
        if (!dialog.fontFace.empty())
            dialog.style |= DS_SETFONT;
        Begin();
        while (!AtEnd())
            dialog.controls.push_back(Control());
        script_.dialogs.push_back(std::move(dialog));
    }

    // `style` is always set; `typeDefault` only when the script gives no style.
    struct ControlForm {
        const char* keyword;
        const char* controlClass;
        std::uint32_t style;
        // Whether a text and a comma come before the id. EDITTEXT, for one, starts with its id.
        bool hasText;
        std::uint32_t typeDefault = 0;
    };

    // Returns null for a word that is no shorthand, including the empty word Control passes when
    // the token isn't a name. The result points into a static table, so the caller must not free
    // it.
    static const ControlForm* FindForm(const std::string& word)
    {
        static const ControlForm forms[] = {
            {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
            {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
            {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true},
            {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
            {"GROUPBOX", "Button", BS_GROUPBOX, true},
            {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
            {"COMBOBOX", "ComboBox", WS_TABSTOP, false, CBS_SIMPLE},
            {"SCROLLBAR", "ScrollBar", SBS_HORZ, false},
        };
        for (const ControlForm& form : forms) {
            if (word == form.keyword)
                return &form;
        }
        return nullptr;
    }

    // Accepts a class quoted or bare and in any case. Different spellings can lead to one result:
    // msctls_trackbar32 and TRACKBAR_CLASS both give Slider.
    std::string ClassName(const ScriptToken& token) const
    {
        static const std::pair<const char*, const char*> names[] = {
            {"BUTTON", "Button"},           {"EDIT", "Edit"},
            {"STATIC", "Static"},           {"LISTBOX", "ListBox"},
            {"COMBOBOX", "ComboBox"},       {"SCROLLBAR", "ScrollBar"},
            {"MSCTLS_TRACKBAR32", "Slider"}, {"TRACKBAR_CLASS", "Slider"},
            {"MSCTLS_UPDOWN32", "UpDown"},  {"UPDOWN_CLASS", "UpDown"},
            {"SYSTREEVIEW32", "TreeView"},  {"WC_TREEVIEW", "TreeView"},
        };
        std::string word = Upper(token.text);
        for (auto [name, cls] : names) {
            if (word == name)
                return cls;
        }
        Fail("unknown control class " + Describe(token), token);
    }

    // None of the four numbers may be left out. A comma after the last one is left to Control,
    // where it opens the optional part.
    void Position(ScriptControl& control)
    {
        control.x = Int();
        Expect(',');
        control.y = Int();
        Expect(',');
        control.cx = Int();
        Expect(',');
        control.cy = Int();
    }

    // Handles two layouts. CONTROL has text, id, class, style, position and an optional extended
    // style. The shorthands have a text if their form asks for one, id, position, then optionally
    // style and extended style.
    ScriptControl Control()
    {
        const ScriptToken& keyword = Next();
        std::string word = keyword.kind == ScriptToken::Name ? Upper(keyword.text) : "";
        ScriptControl control;
        if (word == "CONTROL") {
            // A number in place of the text is an image id, and the text stays empty.
            if (Peek().kind == ScriptToken::String)
                control.text = Next().text;
            else
                control.imageId = Int();
            Expect(',');
            control.id = Int();
            Expect(',');
            const ScriptToken& cls = Next();
            if (cls.kind != ScriptToken::String && cls.kind != ScriptToken::Name)
                Fail("expected a control class but found " + Describe(cls), cls);
            control.controlClass = ClassName(cls);
            Expect(',');
            // The script's terms are applied on top of these two bits, so a control that starts
            // hidden needs NOT WS_VISIBLE.
            control.style = Style(WS_CHILD | WS_VISIBLE);
            Expect(',');
            Position(control);
            if (Accept(','))
                control.exStyle = Style(0);
            return control;
        }
        const ControlForm* form = FindForm(word);
        if (!form)
            Fail("unknown control " + Describe(keyword), keyword);
        control.controlClass = form->controlClass;
        if (form->hasText) {
            control.text = ExpectString();
            Expect(',');
        }
        control.id = Int();
        Expect(',');
        Position(control);
        control.style = form->style | WS_CHILD | WS_VISIBLE;
        if (Accept(',')) {
            // Refines the form's bits instead of replacing them: LTEXT with NOT WS_GROUP loses the
            // group bit and keeps the others.
            control.style = Style(control.style);
            if (Accept(','))
                control.exStyle = Style(0);
        } else {
            // Must stay out when a style is given, because combo box types are values and not
            // separate bits: CBS_SIMPLE (1) combined with CBS_DROPDOWN (2) would be 3, which is
            // CBS_DROPDOWNLIST.
            control.style |= form->typeDefault;
        }
        return control;
    }
};

} // namespace

// `file` is not opened here. It names the script in messages, gives the folder for relative names
// and becomes the first input.
ResourceScript ParseResourceScriptText(const std::string& text, const fs::path& file)
{
    ResourceScript script;
    script.inputs.push_back(file);
    Parser(file, script).Run(text);
    return script;
}

ResourceScript ParseResourceScript(const fs::path& file)
{
    // Binary mode passes the bytes on unchanged; the lexer treats a '\r' between tokens as a
    // blank.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ScriptError(file, 0, "cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseResourceScriptText(text.str(), file);
}
