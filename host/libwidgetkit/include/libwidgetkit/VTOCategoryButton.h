#pragma once
// A pill-shaped category button whose width follows its display text.

#include <QPushButton>

class VTOCategoryButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOCategoryButton(QWidget *parent = nullptr);

	// Shows text and sizes the button to it (with its side padding).
	void SetDisplayText(const QString &text);
	QString DisplayText() const { return text(); }

	static constexpr int k_side_padding = 16;
	static constexpr int k_height = 33;
};
