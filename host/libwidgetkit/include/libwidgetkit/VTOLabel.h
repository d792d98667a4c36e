#pragma once
// A label of the library's style. The styling and what the flag switches
// come with its own work.

#include <QLabel>

class VTOLabel : public QLabel {
	Q_OBJECT

public:
	// Forms can pass only the parent, and they all want the flag on.
	explicit VTOLabel(QWidget *parent = nullptr, bool flag = true);
	~VTOLabel() override;

	bool Flag() const { return flag; }
	void SetText(const QString &text);

private:
	bool flag;
};
