#include "update/ReleaseNotes.h"

#include "update/HeldMarkup.h"
#include "update/ReleaseNotesBuilder.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace update {
namespace {

// What the parser may report for one download, whatever it holds: each element begun or ended,
// attribute, piece of text, comment and error counts one, and so do 128 comparisons of an
// attribute's name with those before it in its tag (its check for repeated names takes time
// square in their number), whether the parser then keeps the tag or drops it. On the worst
// floods a report costs the parser up to about 0.6 µs; whatever else it reads costs time in
// proportion to its bytes, but for references.
constexpr std::size_t maxReports = 64 * 1024;
constexpr std::size_t comparisonsPerReport = 128;
// A reference in an attribute value ("&zz;") costs the parser a look-up in its table of 253
// entities, 0.65 to 1 µs, and reports nothing, whether the value is kept or dropped with its tag
// or as a repeated attribute. So each '&' counts as two reports once it is fed, before the
// parser can read it, one in text too (which is reported besides).
constexpr std::size_t reportsPerAmpersand = 2;
// The parser holds a start tag, comment or doctype until its end arrives and then reads it in
// one go, comparing a tag's attribute names with each other; it looks for the end again from
// the start each slice. One held longer is skipped unread, and the notes go on after it.
constexpr std::size_t maxHeldMarkupBytes = 8 * 1024;
// Nesting the parser follows; deeper notes end there.
constexpr std::size_t maxOpenElements = 256;

// Notes are HTML when a tag, end tag or comment begins somewhere in them. Looked for a slice at
// a time; none once cancelled.
std::optional<bool> looksLikeHtml(std::string_view notes, const std::atomic<bool>& cancelled,
                                  const ReleaseNotes::Seams& seams, std::size_t sliceBytes) {
    for (std::size_t slice = 0; slice < notes.size(); slice += sliceBytes) {
        if (cancelled.load()) {
            return std::nullopt;
        }
        if (seams.eachSlice) {
            seams.eachSlice(notes.substr(slice, sliceBytes));
        }
        const auto upToSlicesEnd = notes.substr(0, slice + sliceBytes);
        for (auto at = upToSlicesEnd.find('<', slice); at != std::string_view::npos;
             at = upToSlicesEnd.find('<', at + 1)) {
            const auto next = at + 1 < notes.size() ? static_cast<unsigned char>(notes[at + 1]) : 0;
            if (std::isalpha(next) != 0 || next == '/' || next == '!') {
                return true;
            }
        }
    }
    return cancelled.load() ? std::nullopt : std::optional(false);
}

// Appends to `text` the characters of `notes` that begin in the slice from `at`, each
// ill-formed UTF-8 sequence replaced by U+FFFD, and moves `at` past them. The parser reads
// everything after an ill-formed byte in some places (inside a tag) as Latin-1, which would
// garble every later character that is not ASCII; replaced before it is fed, a bad byte costs
// only itself. Slice by slice, so a reading stopped early has looked at no more than it read.
void appendWellFormedSlice(std::string_view notes, std::size_t sliceBytes, std::size_t& at,
                           std::string& text) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(notes.data());
    const auto length = static_cast<std::int64_t>(notes.size());
    const auto end = static_cast<std::int64_t>(std::min(at + sliceBytes, notes.size()));
    auto next = static_cast<std::int64_t>(at);
    while (next < end) {
        const auto start = next;
        UChar32 character = 0;
        U8_NEXT(data, next, length, character);
        if (character < 0) {
            text += "\xEF\xBF\xBD";
        } else {
            text.append(notes.substr(static_cast<std::size_t>(start),
                                     static_cast<std::size_t>(next - start)));
        }
    }
    at = static_cast<std::size_t>(next);
}

// How many bytes at the end of `text` may begin markup that the parser would misread cut
// there. It tells what begins at a '<' from up to 9 bytes ("<!DOCTYPE"), and handed fewer it
// may take markup for text: "<!DO" cut from "CTYPE html>" shows, "</sc" cut from "ript>" leaves
// the rest of the notes script. So bytes from a '<' among the last 8 wait for the next slice.
std::size_t partialMarkupAtEnd(std::string_view text) {
    constexpr std::size_t decidedWithin = sizeof("<!DOCTYPE") - 1;
    const auto tail = text.substr(text.size() - std::min(text.size(), decidedWithin - 1));
    const auto at = tail.rfind('<');
    return at == std::string_view::npos ? 0 : tail.size() - at;
}

struct ContextFree {
    void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};

// One reading of HTML notes: the parser's reports go to the builder while the work lasts.
class HtmlReading {
public:
    HtmlReading(ReleaseNotesBuilder& builder, const std::atomic<bool>& cancelled,
                const ReleaseNotes::Seams& seams, std::size_t sliceBytes)
        : builder(builder), cancelled(cancelled), seams(seams), sliceBytes(sliceBytes) {}

    // Answers whether the notes were read to their end.
    bool read(std::string_view notes) {
        htmlSAXHandler handler{};
        handler.startElement = [](void* reading, const xmlChar* name, const xmlChar** attributes) {
            static_cast<HtmlReading*>(reading)->start(name, attributes);
        };
        handler.endElement = [](void* reading, const xmlChar* name) {
            static_cast<HtmlReading*>(reading)->end(name);
        };
        handler.characters = [](void* reading, const xmlChar* text, int length) {
            static_cast<HtmlReading*>(reading)->text(text, length);
        };
        handler.ignorableWhitespace = handler.characters;
        handler.cdataBlock = handler.characters;
        handler.comment = [](void* reading, const xmlChar*) {
            static_cast<HtmlReading*>(reading)->count(1);
        };
        context.reset(
            htmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE));
        if (!context) {
            return false;
        }
        // Errors are counted, never printed: the parser's work on broken markup shows nowhere
        // else.
        context->sax->initialized = XML_SAX2_MAGIC;
        context->sax->serror = [](void* reading, xmlErrorPtr error) {
            static_cast<HtmlReading*>(reading)->error(*error);
        };
        // Always UTF-8, whatever the notes declare; no network.
        htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET |
                                              HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                              HTML_PARSE_IGNORE_ENC);
        xmlSwitchToEncoding(context.get(), xmlFindCharEncodingHandler("UTF-8"));
        for (std::size_t at = 0; at < notes.size();) {
            if (halted()) {
                return false;
            }
            beginSlice(notes.substr(at, sliceBytes));
            appendWellFormedSlice(notes, sliceBytes, at, unfed);
            take(false);
        }
        if (halted()) {
            return false;
        }
        beginSlice(notes.substr(notes.size()));
        take(true);
        // A start tag skipped to the notes' end still begins its element, as the parser begins
        // a tag it finds no end of.
        if (skipped) {
            feed(skipped->bareTag());
        }
        if (halted()) {
            return false;
        }
        // What the parser still holds, and the end of what is open.
        htmlParseChunk(context.get(), nullptr, 0, 1);
        return !halted();
    }

private:
    void start(const xmlChar* name, const xmlChar** attributes) {
        std::size_t named = 0;
        while (attributes != nullptr && attributes[2 * named] != nullptr) {
            ++named;
        }
        count(1);
        chargeAttributes(named);
        if (!stopped && builder.openElements() >= maxOpenElements) {
            stop();
        }
        if (stopped) {
            return;
        }
        builder.start(reinterpret_cast<const char*>(name),
                      reinterpret_cast<const char* const*>(attributes));
        stopOnceFull();
    }

    void text(const xmlChar* text, int length) {
        textToTheEnd = context->input->cur == context->input->end;
        count(1);
        if (stopped) {
            return;
        }
        builder.text(std::string_view(reinterpret_cast<const char*>(text),
                                      static_cast<std::size_t>(std::max(length, 0))));
        stopOnceFull();
    }

    void end(const xmlChar* name) {
        count(1);
        if (!stopped) {
            builder.end(reinterpret_cast<const char*>(name));
        }
    }

    void error(const xmlError& error) {
        count(1);
        // A misplaced html, head or body tag, which the parser drops once it has compared the
        // names of its attributes: they are charged before that work, all the parser holds
        // past the tag's name counting as the tag's.
        if (error.code == XML_HTML_STRUCURE_ERROR && context->instate == XML_PARSER_START_TAG) {
            chargeAttributes(HeldMarkup::attributeNamesAtMost(held()));
        }
        // A comment read to the end of what the parser was handed, which it took for one that
        // ends there ("<!-->..."): read whole, it would go on in what comes next.
        if (error.code == XML_ERR_COMMENT_NOT_FINISHED && held().empty()) {
            commentCut = true;
        }
    }

    void beginSlice(std::string_view slice) {
        if (seams.eachSlice) {
            seams.eachSlice(slice);
        }
    }

    // What the parser holds unread.
    std::string_view held() const {
        const auto* input = context->input;
        return {reinterpret_cast<const char*>(input->cur),
                static_cast<std::size_t>(input->end - input->cur)};
    }

    // The text of a script or style may begin like a comment.
    bool holdsComment() const {
        return context->instate != XML_PARSER_START_TAG && !inRawText() &&
               held().starts_with("<!--");
    }

    bool holdsDoctype() const {
        const auto markup = held();
        constexpr std::string_view doctype = "<!DOCTYPE";
        return !inRawText() && context->instate != XML_PARSER_START_TAG &&
               markup.size() >= doctype.size() &&
               std::equal(doctype.begin(), doctype.end(), markup.begin(), [](char a, char b) {
                   return a == std::toupper(static_cast<unsigned char>(b));
               });
    }

    bool inRawText() const {
        return xmlStrEqual(context->name, BAD_CAST "script") != 0 ||
               xmlStrEqual(context->name, BAD_CAST "style") != 0;
    }

    bool holdsStartTag() const {
        return context->instate == XML_PARSER_START_TAG && held().starts_with('<');
    }

    // How the start tag the parser holds reads so far, kept from slice to slice while the
    // parser holds the same one and it is read on with what the parser is fed, else read again
    // from what the parser holds.
    HeldMarkup::TagLook& heldTagLook() {
        const bool holds = holdsStartTag();
        if (!holds || !heldLook.open() || heldLook.length() != held().size()) {
            heldLook = holds ? HeldMarkup::TagLook(held()) : HeldMarkup::TagLook();
        }
        return heldLook;
    }

    // Stopped here, by the parser itself (it gives up on some broken input) or by the
    // cancellation.
    bool halted() const { return stopped || context->disableSAX != 0 || cancelled.load(); }

    // Feeds the notes not fed yet: what a skipped markup's end leaves of them, each '&' charged
    // once, as it is first taken. Unless they are the last, bytes that the parser would
    // misread cut where they are wait for the next slice: the beginning of markup at their
    // end, then a start tag from a '>' in what is left that the parser would take for its end.
    void take(bool last) {
        std::string_view text = unfed;
        if (skipped) {
            const auto end = skipped->endIn(text);
            if (!end) {
                unfed.clear();
                charged = 0;
                return;
            }
            text.remove_prefix(*end);
            charged -= std::min(charged, *end);
            const auto bareTag = skipped->bareTag();
            skipped.reset();
            feed(bareTag);
        }
        const auto fresh = text.substr(charged);
        count(reportsPerAmpersand *
              static_cast<std::size_t>(std::count(fresh.begin(), fresh.end(), '&')));
        auto fed = text.substr(0, text.size() - (last ? 0 : partialMarkupAtEnd(text)));
        // Only a '>' ends a tag too early; the tag the parser holds is read when one comes. It is
        // read as far as the parser is handed it: without the markup that waits, a '>' the parser
        // takes for its end may cut it.
        if (!last && fed.find('>') != std::string_view::npos) {
            if (const auto early = heldTagLook().takeUnlessEarlyEnd(fed)) {
                fed = fed.substr(0, *early);
                heldLook.take(fed);
            }
        }
        feed(fed);
        unfed = std::string(text.substr(fed.size()));
        charged = unfed.size();
        skipLongMarkup();
    }

    void feed(std::string_view bytes) {
        if (halted() || bytes.empty()) {
            return;
        }
        // The parser reads a NUL in text as a space, but skips one it meets first in what it is
        // handed: the NULs that go on text it read to the end of what it had are spaces.
        std::string spaced;
        if (std::exchange(textToTheEnd, false) && bytes.front() == '\0') {
            spaced = bytes;
            std::fill_n(spaced.begin(), std::min(spaced.find_first_not_of('\0'), spaced.size()),
                        ' ');
            bytes = spaced;
        }
        // Looking for the end of markup it holds, the parser may pass over it where a slice
        // ended and never find it: for a start tag or doctype, it remembers that the slice
        // ended within a quoted value but not which quote opened it; for a comment, it goes
        // on past a "--" that ended the slice, without looking at what came next. It looks
        // again from the markup's start, no more than `maxHeldMarkupBytes` each time.
        if (context->instate == XML_PARSER_START_TAG || holdsComment() || holdsDoctype()) {
            context->checkIndex = 0;
        }
        htmlParseChunk(context.get(), bytes.data(), static_cast<int>(bytes.size()), 0);
        readOn();
        // The rest of a comment cut short is skipped as the notes come, up to its end.
        if (std::exchange(commentCut, false) && !halted()) {
            const auto* input = context->input;
            const auto parsed = static_cast<std::size_t>(input->end - input->base);
            skipped = HeldMarkup::commentGoingOnPast(
                {reinterpret_cast<const char*>(input->base), parsed});
        }
    }

    void chargeAttributes(std::size_t names) {
        count(names + names * names / comparisonsPerReport);
    }

    void count(std::size_t units) {
        reports += units;
        if (reports > maxReports) {
            stop();
        }
    }

    // Puts the parser back to reading content where it would stop reading the notes as it
    // reads them whole. It takes an end tag that leaves no element open (a stray one before any
    // element, or "</html>") for the end of the document: past it, it reads only comments and
    // ends at anything else, where the pull parser, like a browser, reads on; it goes on with
    // what it holds, each round past one more end tag. And the text of a script or style that
    // begins with "</" (not its end) and runs on past what the parser was handed leaves it
    // reading an end tag from the next slice on, where read whole that text goes on.
    void readOn() {
        while (!stopped && context->disableSAX == 0) {
            if (context->instate == XML_PARSER_END_TAG && held().empty() && inRawText()) {
                context->instate = XML_PARSER_CONTENT;
                return;
            }
            if (context->instate != XML_PARSER_EPILOG && context->instate != XML_PARSER_EOF) {
                return;
            }
            context->instate = XML_PARSER_CONTENT;
            if (context->input->cur == context->input->end) {
                return;
            }
            htmlParseChunk(context.get(), nullptr, 0, 0);
        }
    }

    // A start tag, comment or doctype held past the bound leaves the parser unread, and what
    // the parser held past its end is read again, or the notes are looked through for its end
    // slice by slice. A skipped start tag leaves its element begun, as a tag of its name without
    // attributes would, so the text of a script or style stays raw and what a hidden element
    // holds stays hidden.
    void skipLongMarkup() {
        while (!halted()) {
            const auto markupHeld = held();
            // What waits for the next slice is held too.
            if (markupHeld.size() + unfed.size() <= maxHeldMarkupBytes) {
                return;
            }
            const bool startTag = holdsStartTag();
            const bool comment = holdsComment();
            const bool doctype = holdsDoctype();
            if (!startTag && !comment && !doctype) {
                return;
            }
            HeldMarkup markup(startTag  ? HeldMarkup::Kind::startTag
                              : comment ? HeldMarkup::Kind::comment
                                        : HeldMarkup::Kind::doctype);
            const auto end = markup.endIn(markupHeld);
            const std::string heldAfter(end ? markupHeld.substr(*end) : std::string_view());
            context->input->cur = context->input->end;
            context->checkIndex = 0;
            // Skipped before the content, a doctype leaves the parser in the prolog as one it
            // reads would: there blanks are no text, and a second doctype is read within the
            // content, the blanks after it text.
            const auto state = context->instate;
            if (doctype && (state == XML_PARSER_START || state == XML_PARSER_MISC)) {
                context->instate = XML_PARSER_PROLOG;
            }
            if (!end) {
                skipped = markup;
                return;
            }
            feed(markup.bareTag());
            feed(heldAfter);
        }
    }

    void stopOnceFull() {
        if (builder.isFull()) {
            stop();
        }
    }

    void stop() {
        if (!stopped) {
            stopped = true;
            xmlStopParser(context.get());
        }
    }

    ReleaseNotesBuilder& builder;
    const std::atomic<bool>& cancelled;
    const ReleaseNotes::Seams& seams;
    const std::size_t sliceBytes;
    std::unique_ptr<htmlParserCtxt, ContextFree> context;
    // The notes taken from the download and not fed yet, the first `charged` bytes of them
    // charged already.
    std::string unfed;
    std::size_t charged = 0;
    HeldMarkup::TagLook heldLook;
    // Markup held too long, whose end is looked for in the notes as they come.
    std::optional<HeldMarkup> skipped;
    // The parser ran out of notes within a comment it took for a whole one.
    bool commentCut = false;
    // It ran out of them within text, which it reads to the end of what it holds after the
    // end of the html element (and in a script after "</").
    bool textToTheEnd = false;
    std::size_t reports = 0;
    bool stopped = false;
};

} // namespace

const std::atomic<bool> ReleaseNotes::notCancelled{false};

ReleaseNotes ReleaseNotes::read(std::string_view downloaded, const std::atomic<bool>& cancelled) {
    return read(downloaded, cancelled, Seams());
}

ReleaseNotes ReleaseNotes::read(std::string_view downloaded, const std::atomic<bool>& cancelled,
                                const Seams& seams) {
    const auto sliceBytes =
        std::clamp<std::size_t>(seams.sliceBytes, 1, std::max<std::size_t>(downloaded.size(), 1));
    ReleaseNotes notes;
    notes.downloadedBytes_ = downloaded.size();
    ReleaseNotesBuilder builder(notes.blocks_, notes.links_);
    bool whole = true;
    const auto html = looksLikeHtml(downloaded, cancelled, seams, sliceBytes);
    if (!html) {
        whole = false;
    } else if (*html) {
        // Once per process, before any thread parses.
        static const bool initialized = (xmlInitParser(), true);
        (void)initialized;
        whole = HtmlReading(builder, cancelled, seams, sliceBytes).read(downloaded);
    } else {
        builder.verbatim(downloaded);
    }
    if (!whole || builder.isFull()) {
        builder.cut();
    }
    return notes;
}

} // namespace update
