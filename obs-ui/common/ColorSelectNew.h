#pragma once
// A strip of round colour buttons for a menu: up to eight recent colours
// above eight presets. The owner finds the buttons by object name ("preset1"
// to "preset8", "custom1" to "custom8"), gives them their colours and marks
// and connects their clicks.

#include <QFrame>
#include <QPushButton>

#include <obs-data.h>

namespace Ui {
class ColorSelectNew;
}

class ColorButton : public QPushButton {
	Q_OBJECT
public:
	explicit ColorButton(QWidget *parent = nullptr);

	// A colour name such as "#9e3737".
	void SetColor(const QString &color);
	QString Color() const { return color; }
	void SetSelected(bool selected);
	bool IsSelected() const { return selected; }

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	QString color;
	bool selected = false;
};

class ColorSelectNew : public QFrame {
	Q_OBJECT
public:
	explicit ColorSelectNew(QWidget *parent = nullptr);
	~ColorSelectNew() override;

	// The recent row from the array "color-order" (items with a "color").
	// Adds eight buttons a call: call it once.
	void LoadRecentColors(obs_data_t *settings);
	// An empty colour adds a hidden button that keeps its place in the row.
	void addCustomColor(const QString &color, int number);

protected:
	// A press between the buttons would otherwise close the hosting menu.
	void mousePressEvent(QMouseEvent *event) override;

private:
	Ui::ColorSelectNew *ui = nullptr;
};
