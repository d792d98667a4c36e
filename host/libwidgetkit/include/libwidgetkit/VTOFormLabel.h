#pragma once

#include <QLabel>

// The label of a form row; style sheets select on its class.
class VTOFormLabel : public QLabel {
	Q_OBJECT

public:
	explicit VTOFormLabel(QWidget *parent = nullptr);
	explicit VTOFormLabel(const QString &text, QWidget *parent = nullptr);
	~VTOFormLabel() override;
};
