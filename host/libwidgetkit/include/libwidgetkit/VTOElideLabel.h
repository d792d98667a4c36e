#pragma once
// A label that shows as much of its text as fits, ending in "...", and
// the whole text as its tooltip when it is cut.

#include <QLabel>
#include <QString>

class VTOElideLabel : public QLabel {
	Q_OBJECT

public:
	explicit VTOElideLabel(QWidget *parent = nullptr);
	~VTOElideLabel() override;

	void setText(const QString &text);
	// The whole text, as given.
	QString fullText() const { return m_fullText; }

protected:
	void resizeEvent(QResizeEvent *event) override;
	QSize minimumSizeHint() const override;

private:
	void elide();

	QString m_fullText;
};
