/*
 * Imitates the platform's text drawing using Qt font metrics. LayoutText splits text into hard
 * lines and strips "&" prefixes, recording the characters they mark. It can break lines between
 * words and shorten lines that are too wide with an ellipsis, then it positions each line.
 * DrawText turns that layout into painter calls, or returns only the measured rectangle and
 * height. TextOut and TextWidth handle a single plain line. The tab width is passed to every width
 * computation, so measuring, shortening and drawing agree on where tabs land.
 */
#include "components/TextLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/QtText.h"
#include "platform/SystemColors.h"

namespace vadoveru::components {
namespace {

const QString kEllipsis = QStringLiteral("...");

// Width of a line; with tabWidth > 0 each tab moves to the next multiple of it from the line's start.
int Advance(const QFontMetrics& fm, const QString& line, int tabWidth) {
    if (tabWidth <= 0)
        return fm.horizontalAdvance(line);
    int x = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\t')
            continue;
        x += fm.horizontalAdvance(line.mid(start, i - start));
        // Jumps to the next stop even when x already sits on one: with stops every 40, x 15 goes
        // to 40 and x 40 goes to 80.
        x = (x / tabWidth + 1) * tabWidth;
        start = i + 1;
    }
    return x + fm.horizontalAdvance(line.mid(start));
}

// Hard lines of the text. A line break at the very end adds no empty line. On a single line the
// break characters are dropped.
std::vector<QString> Paragraphs(const QString& text, bool singleLine) {
    std::vector<QString> out;
    if (singleLine) {
        // "a\r\nb" becomes "ab", and an empty result gives no line at all.
        QString joined = text;
        joined.remove(u'\r').remove(u'\n');
        if (!joined.isEmpty())
            out.push_back(joined);
        return out;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        out.push_back(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Any text after the last break is the final line.
    if (start < text.size())
        out.push_back(text.mid(start));
    return out;
}

struct MarkedText {
    QString Text;
    std::vector<int> Marks; // indexes of the characters a "&" marks
};

// "&x" marks x, "&&" is one "&", a "&" at the end is dropped.
MarkedText StripPrefixes(const QString& line, bool noPrefix) {
    if (noPrefix)
        return {line, {}};
    MarkedText out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // "&File" gives "File" with a mark at 0, and "a&&b" gives "a&b" with no mark.
        if (line[i] == u'&') {
            if (++i == line.size())
                break;
            if (line[i] != u'&')
                out.Marks.push_back(static_cast<int>(out.Text.size()));
        }
        out.Text += line[i];
    }
    return out;
}

using Range = std::pair<qsizetype, qsizetype>; // [first, last) of a paragraph

// Greedy breaking between words: a line takes words while it fits; the blanks at a break vanish;
// a word wider than the width stays whole on its own line.
std::vector<Range> BreakWords(const QFontMetrics& fm, const QString& text, int width, int tabWidth) {
    std::vector<Range> lines;
    qsizetype start = 0;
    qsizetype end = -1; // end of what the current line holds; -1 while it holds nothing
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        const qsizetype wordStart = i;
        while (i < text.size() && text[i] != u' ')
            ++i;
        if (i == wordStart)
            break; // blanks at the end of the paragraph
        // The first word is always taken, however wide; later words join only if the line from
        // start through them fits. For "aa bb cc", where "aa bb" fits but all three do not, the
        // ranges are (0, 5) and (6, 8).
        if (end < 0 || Advance(fm, text.mid(start, i - start), tabWidth) <= width) {
            end = i;
            continue;
        }
        lines.emplace_back(start, end);
        start = wordStart;
        end = i;
    }
    // An empty or all-blank paragraph yields (0, 0), a single empty line.
    lines.emplace_back(start, std::max(start, end));
    return lines;
}

void EndEllipsis(const QFontMetrics& fm, TextLine& line, int width, int tabWidth) {
    qsizetype keep = line.Text.size();
    // Drops characters from the end until the text plus "..." fits; if nothing fits, the line is
    // just "...".
    while (keep > 0 && Advance(fm, line.Text.left(keep) + kEllipsis, tabWidth) > width)
        --keep;
    line.Text = line.Text.left(keep) + kEllipsis;
    // Marks on removed characters go, and the rest keep their index.
    std::erase_if(line.Underline, [keep](int i) { return i >= keep; });
}

// Characters before the last backslash give way to "..."; the part from that backslash on stays.
void PathEllipsis(const QFontMetrics& fm, TextLine& line, int width, int tabWidth) {
    const qsizetype slash = line.Text.lastIndexOf(u'\\');
    // Falls back to the end ellipsis when there is no backslash, or when "..." plus the tail alone
    // is too wide.
    if (slash < 0 || Advance(fm, kEllipsis + line.Text.mid(slash), tabWidth) > width) {
        EndEllipsis(fm, line, width, tabWidth);
        return;
    }
    const QString tail = line.Text.mid(slash);
    qsizetype keep = slash;
    while (keep > 0 && Advance(fm, line.Text.left(keep) + kEllipsis + tail, tabWidth) > width)
        --keep;
    line.Text = line.Text.left(keep) + kEllipsis + tail;
    std::vector<int> marks;
    // Marks before keep stay, and marks in the tail move by keep + 3 - slash. For example,
    // "abcdef\x" shortened to "ab...\x" moves the mark on x from 7 to 6. Marks on dropped
    // characters vanish.
    for (int i : line.Underline) {
        if (i < keep)
            marks.push_back(i);
        else if (i >= slash)
            marks.push_back(static_cast<int>(i - slash + keep + kEllipsis.size()));
    }
    line.Underline = std::move(marks);
}

void DrawLine(QPainter& painter, const QFontMetrics& fm, const TextLine& line, int tabWidth) {
    // Y is the line's top, while Qt draws text at its baseline.
    const int baseline = line.Y + fm.ascent();
    if (tabWidth <= 0) {
        painter.drawText(QPoint(line.X, baseline), line.Text);
    } else {
        qsizetype start = 0;
        // Runs to size inclusive so that the segment after the last tab is drawn. Each segment
        // starts at the advance of everything before it, which ends on the tab's stop.
        for (qsizetype i = 0; i <= line.Text.size(); ++i) {
            if (i < line.Text.size() && line.Text[i] != u'\t')
                continue;
            const QString before = line.Text.left(start);
            painter.drawText(QPoint(line.X + Advance(fm, before, tabWidth), baseline),
                             line.Text.mid(start, i - start));
            start = i + 1;
        }
    }
    // Each marked character gets a bar as wide as its own advance, at the font's underline
    // position and in the pen colour.
    for (int i : line.Underline) {
        const int x0 = line.X + Advance(fm, line.Text.left(i), tabWidth);
        const int x1 = line.X + Advance(fm, line.Text.left(i + 1), tabWidth);
        painter.fillRect(x0, baseline + fm.underlinePos(), x1 - x0, std::max(1, fm.lineWidth()),
                         painter.pen().color());
    }
}

} // namespace

TextLayout LayoutText(const QFont& font, const QString& text, const TRect& rect, unsigned flags) {
    const QFontMetrics fm(font);
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    TextLayout out;
    out.LineHeight = fm.height();
    // A tab stop every eight average character widths.
    out.TabWidth = (flags & DT_EXPANDTABS) ? 8 * fm.averageCharWidth() : 0;

    for (const QString& paragraph : Paragraphs(text, singleLine)) {
        const MarkedText marked = StripPrefixes(paragraph, (flags & DT_NOPREFIX) != 0);
        std::vector<Range> ranges{{0, marked.Text.size()}};
        // Word breaking applies only to multi-line text.
        if ((flags & DT_WORDBREAK) && !singleLine)
            ranges = BreakWords(fm, marked.Text, rect.Width(), out.TabWidth);
        for (const auto& [first, last] : ranges) {
            TextLine line;
            line.Text = marked.Text.mid(first, last - first);
            for (int mark : marked.Marks)
                if (mark >= first && mark < last)
                    line.Underline.push_back(static_cast<int>(mark - first));
            // Only lines wider than the rectangle are shortened, and the path ellipsis wins when
            // both flags are set.
            if (Advance(fm, line.Text, out.TabWidth) > rect.Width()) {
                if (flags & DT_PATH_ELLIPSIS)
                    PathEllipsis(fm, line, rect.Width(), out.TabWidth);
                else if (flags & DT_END_ELLIPSIS)
                    EndEllipsis(fm, line, rect.Width(), out.TabWidth);
            }
            line.Width = Advance(fm, line.Text, out.TabWidth);
            out.Lines.push_back(std::move(line));
        }
    }

    int top = rect.Top;
    // Vertical placement applies only to single lines: a 30-high rectangle and a 16-high line put
    // the top 7 below the rectangle's top. Multi-line text always starts at the top.
    if (singleLine && (flags & DT_VCENTER))
        top = rect.Top + (rect.Height() - out.LineHeight) / 2;
    else if (singleLine && (flags & DT_BOTTOM))
        top = rect.Bottom - out.LineHeight;
    int widest = 0;
    for (std::size_t i = 0; i < out.Lines.size(); ++i) {
        TextLine& line = out.Lines[i];
        line.Y = top + static_cast<int>(i) * out.LineHeight;
        // A 60-wide line centred in a 100-wide rectangle starts 20 in; a right-aligned line that
        // is too wide starts left of the rectangle.
        if (flags & DT_CENTER)
            line.X = rect.Left + (rect.Width() - line.Width) / 2;
        else if (flags & DT_RIGHT)
            line.X = rect.Right - line.Width;
        else
            line.X = rect.Left;
        widest = std::max(widest, line.Width);
    }
    const int height = static_cast<int>(out.Lines.size()) * out.LineHeight;
    out.Bounds = {rect.Left, rect.Top, rect.Left + widest, rect.Top + height};
    // Includes any vertical-centre or bottom offset, and is 0 when there are no lines.
    out.Height = out.Lines.empty() ? 0 : top + height - rect.Top;
    return out;
}

int DrawText(QPainter* painter, const TFont& font, std::string_view text, TRect& rect, unsigned flags) {
    const QFont qfont = font.ToQFont();
    const TextLayout layout = LayoutText(qfont, ToQString(text), rect, flags);
    if (flags & DT_CALCRECT) {
        // Bounds keeps the given left and top, so only the right and bottom change.
        rect = layout.Bounds;
        return layout.Height;
    }
    if (!painter)
        return layout.Height;
    // Saved and restored so that the clip, font and pen set here do not leak back to the caller.
    painter->save();
    if (!(flags & DT_NOCLIP))
        painter->setClipRect(rect.ToQRect(), Qt::IntersectClip);
    painter->setFont(qfont);
    painter->setPen(platform::ToQColor(font.Color));
    const QFontMetrics fm(qfont);
    for (const TextLine& line : layout.Lines)
        DrawLine(*painter, fm, line, layout.TabWidth);
    painter->restore();
    return layout.Height;
}

void TextOut(QPainter& painter, const TFont& font, int x, int y, const QString& text) {
    const QFont qfont = font.ToQFont();
    painter.setFont(qfont);
    painter.setPen(platform::ToQColor(font.Color));
    // y is the top, and adding the ascent turns it into Qt's baseline. The font and pen stay set
    // on the painter afterwards.
    painter.drawText(QPoint(x, y + QFontMetrics(qfont).ascent()), text);
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace vadoveru::components
