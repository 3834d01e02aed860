#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class TAnswer { anYes, anNo, anCancel };

// The program's question box: the text under the title 確認 with はい and いいえ, and キャンセル
// when the question can be called off. Enter gives Default; Escape or closing the box gives
// キャンセル, or いいえ where there is none.
TAnswer AskQuestion(QWidget* Parent, const QString& Text, TAnswer Default, bool WithCancel);

// Tests answer the questions themselves, since the box would wait for a click.
void SetQuestionBoxHandler(std::function<TAnswer(const QString& Text)> Handler);

// The program's information box: the text under the application's title with an information icon
// and one button, OK.
void ShowInformation(QWidget* Parent, const QString& Text);

// Tests take the text themselves, as with the questions.
void SetInformationBoxHandler(std::function<void(const QString& Text)> Handler);
