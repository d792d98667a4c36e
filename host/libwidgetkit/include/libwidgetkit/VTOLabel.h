#pragma once
// A label of the library's style. With the flag on, a one-line text too wide
// for the label is drawn ending in an ellipsis.

#include <QLabel>

class VTOLabel : public QLabel {
	Q_OBJECT

public:
	// Forms can pass only the parent, and they all want the flag on.
	explicit VTOLabel(QWidget *parent = nullptr, bool flag = true);
	~VTOLabel() override;

	bool Flag() const { return flag; }
	void SetText(const QString &text);

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	bool flag;
};
