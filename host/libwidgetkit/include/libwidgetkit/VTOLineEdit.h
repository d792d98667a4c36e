#pragma once

#include <QLineEdit>

// The studio's single-line text field; style sheets key on its class.
class VTOLineEdit : public QLineEdit {
	Q_OBJECT

public:
	explicit VTOLineEdit(QWidget *parent = nullptr);
	explicit VTOLineEdit(const QString &text, QWidget *parent = nullptr);
	~VTOLineEdit() override;
};
