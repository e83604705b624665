#include "mime/html_sanitizer.h"

#include "mime/html_nesting.h"
#include "mime/layout_lengths.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gumbo.h>

#include <memory>
#include <vector>

namespace fenro {
namespace {

// Elements kept as they are.
const QSet<QString> keptElements{
    "p",    "br",  "div",   "span",  "b",     "strong", "i",     "em",   "u",      "s",       "strike",
    "sub",  "sup", "small", "big",   "font",  "h1",     "h2",    "h3",   "h4",     "h5",      "h6",
    "ul",   "ol",  "li",    "dl",    "dt",    "dd",     "blockquote", "pre", "code", "tt",    "kbd",
    "samp", "var", "hr",    "table", "thead", "tbody",  "tfoot", "tr",   "td",     "th",      "caption",
    "center", "address", "cite", "q", "abbr", "del",    "ins",   "mark", "nobr",
};

// Block elements Qt does not know, shown as a plain block.
const QSet<QString> blockElements{"section", "article", "header", "footer", "main",     "nav",
                                  "aside",   "figure",  "figcaption", "form", "fieldset", "details",
                                  "summary"};

// Elements dropped together with everything inside them.
const QSet<QString> droppedElements{
    "head",  "title",   "meta",   "link",   "base",   "script", "noscript", "style",  "template", "iframe",
    "frame", "frameset", "noframes", "object", "embed", "applet", "param",   "img",    "image",    "picture",
    "svg",   "math",    "video",  "audio",  "source", "track",  "canvas",   "map",    "area",     "input",
    "button", "select", "option", "optgroup", "textarea", "datalist", "keygen", "output", "progress", "meter",
    "menu",  "menuitem", "dialog", "portal", "fenro-foreign",
};

// Attributes that only describe layout or colour.
const QSet<QString> keptAttributes{"align", "valign", "colspan", "rowspan", "width",   "height", "dir",
                                   "color", "size",   "bgcolor", "border",  "cellpadding", "cellspacing",
                                   "start", "type",   "face",    "nowrap"};

// Style properties that cannot load anything.
const QSet<QString> keptStyleProperties{
    "color",         "background-color", "font-weight",   "font-style",    "font-size",     "font-family",
    "text-decoration", "text-align",     "text-indent",   "vertical-align", "line-height",  "white-space",
    "margin",        "margin-top",       "margin-bottom", "margin-left",   "margin-right",  "padding",
    "padding-top",   "padding-bottom",   "padding-left",  "padding-right", "width",         "height",
    "border-collapse", "letter-spacing", "word-spacing",  "text-transform",
};

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A value made only of words, numbers, colours and rgb()/rgba() terms: no
// url(), no escapes, no at-rules.
bool isPlainStyleValue(const QString& value)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?:[-#%.,\w\s'"]|rgba?\(\s*[\d.,%\s]*\))*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return plain.match(value).hasMatch();
}

QString sanitizedStyle(const QString& style)
{
    QStringList kept;
    for (const QString& declaration : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (!keptStyleProperties.contains(property) || !isPlainStyleValue(value))
            continue;
        if (const std::optional<QString> bounded = clampedLayoutStyle(property, value))
            kept << property + QStringLiteral(": ") + *bounded;
    }
    return kept.join(QStringLiteral("; "));
}

QString attributeText(const GumboAttribute& attribute)
{
    const QString name = QString::fromUtf8(attribute.name).toLower();
    QString value = QString::fromUtf8(attribute.value);
    if (name == QLatin1String("style"))
        value = sanitizedStyle(value);
    else if (!keptAttributes.contains(name) || !isPlainStyleValue(value))
        return {};
    else
        value = clampedLayoutAttribute(name, value).value_or(QString());
    if (value.isEmpty())
        return {};
    return QStringLiteral(" %1=\"%2\"").arg(name, escaped(value));
}

// Writes the parsed tree depth-first with its own stack, so no nesting can
// exhaust the thread's stack; kept elements past `maxNesting` give up their
// tags (not their text) so the rich text view never lays out a deeper tree.
class Writer {
public:
    explicit Writer(bool keepLinks) : keepLinks_(keepLinks) {}

    SanitisedHtml write(const GumboNode& root)
    {
        push(root);
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.next < frame.children.length) {
                const GumboNode& child = *static_cast<const GumboNode*>(frame.children.data[frame.next++]);
                push(child);
            } else {
                pop();
            }
        }
        return SanitisedHtml{.html = std::move(out_), .links = std::move(links_)};
    }

private:
    struct Frame {
        GumboVector children;
        unsigned int next = 0;
        QString closingTag{};
        bool link = false;
    };

    void push(const GumboNode& node)
    {
        switch (node.type) {
        case GUMBO_NODE_DOCUMENT:
            stack_.push_back(Frame{.children = node.v.document.children});
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            openElement(node.v.element);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            writeText(QString::fromUtf8(node.v.text.text));
            break;
        case GUMBO_NODE_COMMENT:
            break;
        }
    }

    void writeText(const QString& text)
    {
        out_ += escaped(text);
        if (openLink_ >= 0)
            links_[static_cast<std::size_t>(openLink_)].text += text;
    }

    void pop()
    {
        if (stack_.back().link)
            openLink_ = -1;
        if (!stack_.back().closingTag.isEmpty()) {
            out_ += QStringLiteral("</") + stack_.back().closingTag + QLatin1Char('>');
            --keptDepth_;
        }
        stack_.pop_back();
    }

    void openElement(const GumboElement& element)
    {
        const QString tag = QString::fromUtf8(gumbo_normalized_tagname(element.tag));
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || droppedElements.contains(tag))
            return;
        if (element.tag == GUMBO_TAG_A && openLink(element))
            return;
        QString shownTag;
        if (keptElements.contains(tag))
            shownTag = tag;
        else if (blockElements.contains(tag))
            shownTag = QStringLiteral("div");
        if (shownTag.isEmpty() || keptDepth_ >= maxNesting) {
            stack_.push_back(Frame{.children = element.children});
            return;
        }
        out_ += QLatin1Char('<') + shownTag;
        for (unsigned int i = 0; i < element.attributes.length; ++i)
            out_ += attributeText(*static_cast<const GumboAttribute*>(element.attributes.data[i]));
        out_ += QLatin1Char('>');
        if (shownTag == QLatin1String("br") || shownTag == QLatin1String("hr"))
            return;
        ++keptDepth_;
        stack_.push_back(Frame{.children = element.children, .closingTag = shownTag});
    }

    // An anchor to an openable target, outside any other, becomes an anchor
    // to its reference; answers whether it did.
    bool openLink(const GumboElement& element)
    {
        const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
        if (!keepLinks_ || openLink_ >= 0 || href == nullptr || keptDepth_ >= maxNesting)
            return false;
        const QUrl target(QString::fromUtf8(href->value).trimmed(), QUrl::StrictMode);
        if (!isOpenableLink(target))
            return false;
        openLink_ = static_cast<int>(links_.size());
        links_.push_back(MailLink{.target = target});
        out_ += QStringLiteral("<a href=\"") + linkReference(openLink_) + QStringLiteral("\">");
        stack_.push_back(Frame{.children = element.children, .closingTag = QStringLiteral("a"), .link = true});
        ++keptDepth_;
        return true;
    }

    // Deeper than any real message nests; Qt's layout of nested tables and
    // blocks grows steeply past it.
    static constexpr int maxNesting = 64;

    bool keepLinks_;
    std::vector<Frame> stack_;
    int keptDepth_ = 0;
    QString out_;
    std::vector<MailLink> links_;
    // The link whose text is being written, or -1.
    int openLink_ = -1;
};

GumboOptions parserOptions()
{
    GumboOptions options = kGumboDefaultOptions;
    // The parser keeps a copy of its open-element stack with every error it
    // records; nothing here reads them, and deep malformed input has one per tag.
    options.max_errors = 0;
    return options;
}

}  // namespace

bool isTooLargeToSanitise(const QString& html)
{
    return html.size() > maxSanitisedHtmlLength || estimatedHtmlNesting(html) > maxSanitisedHtmlNesting;
}

namespace {

SanitisedHtml sanitised(const QString& html, bool keepLinks)
{
    if (isTooLargeToSanitise(html))
        return {.html = QStringLiteral("<p>") + escaped(tooLargeToDisplay) + QStringLiteral("</p>")};
    static const GumboOptions options = parserOptions();
    // NUL characters are dropped first (HTML ignores them in text), and SVG
    // and MathML, dropped whole anyway, are renamed so that the parser never
    // enters foreign content: on some tables holding either it aborts the
    // whole process.
    static const QRegularExpression foreignTag(QStringLiteral("<(/?)(svg|math)(?=[\\s/>]|$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QByteArray utf8 =
        QString(html).remove(QChar(u'\0')).replace(foreignTag, QStringLiteral("<\\1fenro-foreign")).toUtf8();
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size())),
        [](GumboOutput* output) { gumbo_destroy_output(&options, output); });
    return Writer(keepLinks).write(*parsed->document);
}

}  // namespace

QString sanitizeMailHtml(const QString& html)
{
    return sanitised(html, false).html;
}

SanitisedHtml sanitizeMailHtmlWithLinks(const QString& html)
{
    return sanitised(html, true);
}

}  // namespace fenro
