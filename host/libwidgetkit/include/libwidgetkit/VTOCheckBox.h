#pragma once

#include <QCheckBox>

class VTOCheckBox : public QCheckBox {
	Q_OBJECT

public:
	explicit VTOCheckBox(QWidget *parent = nullptr);
	explicit VTOCheckBox(const QString &text, QWidget *parent = nullptr);
	~VTOCheckBox() override;
};

// A check box whose text is cut with "..." to the width it gets; the full
// text is then its tool tip.
class VTOElideCheckBox : public VTOCheckBox {
	Q_OBJECT

public:
	explicit VTOElideCheckBox(QWidget *parent = nullptr);
	explicit VTOElideCheckBox(const QString &text, QWidget *parent = nullptr);
	~VTOElideCheckBox() override;

	void setText(const QString &text);
	QString fullText() const { return m_fullText; }
	QSize minimumSizeHint() const override;

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	void updateElidedText();

	QString m_fullText;
};
