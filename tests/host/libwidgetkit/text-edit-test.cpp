/*
 * Checks that the text editor holds plain text only, whether it is pasted or set. Pastes are fed
 * as mime data straight into the editor's insert method, then the plain text is compared and the
 * document is searched for bold runs.
 */
#include <libwidgetkit/VTOTextEdit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

#include <optional>

namespace {

// Reaches the paste and drop path a user takes.
class PastingTextEdit : public VTOTextEdit {
public:
	using VTOTextEdit::insertFromMimeData;
};

// True when any run of the document is set in bold.
bool has_bold(const QTextDocument *document)
{
	// Formatting is kept per fragment, so every fragment of every block is looked at until one is
	// heavier than normal.
	for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
		for (auto it = block.begin(); !it.atEnd(); ++it)
			if (it.fragment().charFormat().fontWeight() > QFont::Normal)
				return true;
	return false;
}

class TextEditTest : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

TEST_F(TextEditTest, PastedRichTextArrivesAsItsWords)
{
	struct Row {
		const char *name;
		std::optional<QString> text;
		std::optional<QString> html;
		QString result;
	};
	// Each result starts with the X already in the editor, so a paste that brings nothing must
	// leave exactly that.
	const Row rows[] = {
		{"text and markup", QStringLiteral("bold words"), QStringLiteral("<b>bold</b> words"), "Xbold words"},
		{"markup alone", std::nullopt, QStringLiteral("<p><b>bold</b> &amp; more</p>"), "Xbold & more"},
		{"nothing readable", std::nullopt, std::nullopt, "X"},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		PastingTextEdit edit;
		edit.setText(QStringLiteral("X"));
		edit.moveCursor(QTextCursor::End);
		QMimeData mime;
		// An absent value leaves the format out of the mime data, which differs from offering an
		// empty string.
		if (row.text)
			mime.setText(*row.text);
		if (row.html)
			mime.setHtml(*row.html);
		edit.insertFromMimeData(&mime);
		EXPECT_EQ(edit.toPlainText(), row.result);
		EXPECT_FALSE(has_bold(edit.document()));
	}
}

TEST_F(TextEditTest, SetTextKeepsMarkupAsCharacters)
{
	VTOTextEdit edit;
	edit.setText(QStringLiteral("<b>a</b> & <i>b</i>\nsecond line"));
	EXPECT_EQ(edit.toPlainText(), QStringLiteral("<b>a</b> & <i>b</i>\nsecond line"));
	EXPECT_FALSE(has_bold(edit.document()));
	EXPECT_FALSE(edit.acceptRichText());
}

} // namespace
