#pragma once
// A flat button with a picture and a text beside it. The picture is the
// "imageLabel" child, drawn by the style sheet; the text is "textLabel".

#include <QPushButton>
#include <QString>

class QHBoxLayout;
class QLabel;

class VTOImageTextButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOImageTextButton(QWidget *parent = nullptr);
	~VTOImageTextButton() override;

	// elide true: the text is cut to the button's width (the whole text in
	// the tool tip) and the button keeps the width its layout gives it;
	// false: the text is shown whole and the button is as wide as it needs.
	void setLabelText(const QString &text, bool elide);
	QString labelText() const { return m_fullText; }
	// The text as shown now (cut or whole).
	QString shownText() const;
	// Hides the picture and the text but keeps the button's place; a button
	// without content takes no clicks.
	void onlyHideContent(bool hide);
	bool isContentHidden() const { return m_contentHidden; }
	// Content at the left edge instead of centred.
	void seIsLeftAlign(bool left);
	bool isLeftAlign() const { return m_leftAlign; }

	QSize sizeHint() const override;
	QSize minimumSizeHint() const override;

private:
	void updateAlignment();

	QHBoxLayout *m_layout = nullptr;
	QLabel *m_image = nullptr;
	QLabel *m_text = nullptr;
	QString m_fullText;
	bool m_elide = false;
	bool m_contentHidden = false;
	bool m_leftAlign = false;
};
