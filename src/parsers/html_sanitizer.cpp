/*
 * Rebuilds a mail's HTML from a parsed tree, so that no markup of the input is copied through as
 * it stood. sanitizeMailHtml has Gumbo parse the text, then a Writer walks the tree and appends to
 * one string. An element is kept, renamed to div, dropped with its content, or unwrapped so that
 * only its children remain. Attributes go through attributeText, and style values also through
 * sanitizedStyle.
 */
#include "parsers/html_sanitizer.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gumbo.h>

#include <memory>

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
    "menu",  "menuitem", "dialog", "portal",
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

// Gumbo has already decoded entities, so "&lt;b&gt;" in the mail is "<b>" here and would turn into
// a real tag if written unescaped. Quotes are escaped too, which keeps an attribute value inside
// its double quotes.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A value made only of words, numbers, colours and rgb()/rgba() terms: no
// url(), no escapes, no at-rules.
bool isPlainStyleValue(const QString& value)
{
    // The pattern must cover the whole value. "12px" and "rgb(1, 2, 3)" pass; "url(a.png)" fails
    // because a bracket is allowed only after rgb or rgba, and a colon, slash or backslash fails
    // anywhere. Unicode properties let \w accept font names with non-ASCII letters.
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?:[-#%.,\w\s'"]|rgba?\(\s*[\d.,%\s]*\))*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return plain.match(value).hasMatch();
}

QString sanitizedStyle(const QString& style)
{
    // From "COLOR: red; position: fixed; width: url(x)" only "color: red" is left: position is not
    // a listed property, and the value of width is not plain.
    QStringList kept;
    for (const QString& declaration : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first colon ends the property name; a further one stays in the value, where
        // isPlainStyleValue rejects it.
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (keptStyleProperties.contains(property) && isPlainStyleValue(value))
            kept << property + QStringLiteral(": ") + value;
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
    // Reached with nothing when every style declaration was refused; the attribute is then left
    // out altogether.
    if (value.isEmpty())
        return {};
    // The leading space lets writeKept append the result straight after the tag name or the
    // previous attribute.
    return QStringLiteral(" %1=\"%2\"").arg(name, escaped(value));
}

class Writer {
public:
    // Moves the text out, so call it once, after the last write.
    QString take() { return std::move(out_); }

    void write(const GumboNode& node)
    {
        switch (node.type) {
        case GUMBO_NODE_DOCUMENT:
            writeChildren(node.v.document.children);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            writeElement(node.v.element);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            // Text is the one place where the mail's own characters reach the output outside an
            // attribute, hence the escaping.
            out_ += escaped(QString::fromUtf8(node.v.text.text));
            break;
        case GUMBO_NODE_COMMENT:
            break;
        }
    }

private:
    void writeChildren(const GumboVector& children)
    {
        for (unsigned int i = 0; i < children.length; ++i)
            write(*static_cast<const GumboNode*>(children.data[i]));
    }

    void writeElement(const GumboElement& element)
    {
        const QString tag = QString::fromUtf8(gumbo_normalized_tagname(element.tag));
        // Elements of SVG or MathML go with their whole subtree, even where their name, such as
        // font, is in the kept list.
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || droppedElements.contains(tag))
            return;
        if (keptElements.contains(tag))
            writeKept(tag, element);
        else if (blockElements.contains(tag))
            writeKept(QStringLiteral("div"), element);
        else
            writeChildren(element.children);
    }

    void writeKept(const QString& tag, const GumboElement& element)
    {
        out_ += QLatin1Char('<') + tag;
        for (unsigned int i = 0; i < element.attributes.length; ++i)
            out_ += attributeText(*static_cast<const GumboAttribute*>(element.attributes.data[i]));
        out_ += QLatin1Char('>');
        // These two have no content and no end tag; a parser would read "</br>" as a second line
        // break.
        if (tag == QLatin1String("br") || tag == QLatin1String("hr"))
            return;
        writeChildren(element.children);
        out_ += QStringLiteral("</") + tag + QLatin1Char('>');
    }

    QString out_;
};

}  // namespace

QString sanitizeMailHtml(const QString& html)
{
    // Gumbo's tree points into this buffer, so it is declared first and outlives the tree.
    const QByteArray utf8 = html.toUtf8();
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), static_cast<size_t>(utf8.size())),
        [](GumboOutput* output) { gumbo_destroy_output(&kGumboDefaultOptions, output); });
    Writer writer;
    writer.write(*parsed->document);
    return writer.take();
}

}  // namespace fenro
