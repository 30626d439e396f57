#include "ui/exercises/testpanel.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "core/chance/chance.h"
#include "core/exercise/run.h"
#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"
#include "ui/common/look.h"
#include "ui/common/messagebox.h"

namespace {
QFont CountFont() { return look::Sans(16, true, true); }   // the window's labels'
QFont ResultFont() { return look::Sans(16, true); }
} // namespace

TTestPanel::TTestPanel(QWidget* window, const TTestPlaces& places, const velarin::TRun& run)
    : QObject(window), FWindow(window), FRun(run)
{
    const QString caption = tr("Проверка: %1").arg(KindName(run.Kind()));
    window->setWindowTitle(caption);
    window->setAccessibleName(caption);

    FLabel = new QLabel(window);
    FLabel->setObjectName(QStringLiteral("TestLabel"));
    FLabel->setFont(CountFont());
    FLabel->move(places.Count);
    ShowCount();
    FLabel->show();

    // Read-only text: it takes the focus, its lines can be read by the caret
    // and copied, and a screen reader reads it as text.
    FResult = new QTextEdit(window);
    FResult->setObjectName(QStringLiteral("TestResult"));
    FResult->setReadOnly(true);
    FResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FResult->setTabChangesFocus(true);
    FResult->setFrameShape(QFrame::NoFrame);
    FResult->setFont(ResultFont());
    FResult->setAccessibleName(tr("Итог проверки"));
    FResult->setGeometry(places.Result);
    Recolour();
    FResult->hide();
}

void TTestPanel::ShowCount()
{
    const QString length = QString::number(FRun.Plan()->Length);
    const bool over = FRun.Complete();
    FLabel->setText(over ? tr("Проверка окончена: %1 из %2").arg(QString::number(FRun.Cards()), length)
                         : tr("Проверка: карта %1 из %2").arg(QString::number(FRun.Cards() + 1), length));
    FLabel->adjustSize();
    const QString title = FWindow->windowTitle();
    FWindow->setAccessibleName(over ? title
                                    : tr("%1, карта %2 из %3").arg(title, QString::number(FRun.Cards() + 1), length));
}

QString TTestPanel::NextCardWords() const
{
    return tr("Дальше карта %1 из %2.").arg(QString::number(FRun.Cards() + 1), QString::number(FRun.Plan()->Length));
}

void TTestPanel::ShowResult(QWidget* options)
{
    FResult->setPlainText(ResultText(FRun.Hits(), FRun.Cards(), velarin::KindInfo(FRun.Kind()).Options));
    FResult->show();
    // The focus goes to the result before the options go, so that it never
    // passes through another control on the way; the window hands it on there
    // whenever it is given the focus.
    FResult->setFocus(Qt::OtherFocusReason);
    FWindow->setFocusProxy(FResult);
    options->hide();
}

void TTestPanel::Recolour()
{
    // On the window's own ground, in its text colour, as the labels are.
    QPalette pal = FResult->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, FWindow->palette().color(group, QPalette::Window));
        pal.setColor(group, QPalette::Text, FWindow->palette().color(group, QPalette::WindowText));
    }
    FResult->setPalette(pal);
}

QString TTestPanel::GaugeTip(const velarin::TChance& chance) const
{
    // Without feedback the score is kept back until the end. A test is judged
    // on its planned length only: a verdict before the end would be one more
    // chance for luck to pass for a gift.
    const bool kept = !FRun.Plan()->Feedback && !FRun.Complete();
    return ChanceTip(tr("Проверка"), kept ? velarin::TChance{} : chance,
                     kept ? tr("Счёт будет показан в конце проверки.") : tr("Ответов пока нет."),
                     FRun.Complete() ? TChanceWords::TestEnd : TChanceWords::TestUnderway);
}

QString TTestPanel::BrokenOffWords(bool saved, const QString& file) const
{
    return saved ? tr("Проверка прервана, результаты сохранены в «%1».").arg(file)
                 : tr("Проверка прервана и записана в дневник.");
}

QString TTestPanel::ResultText(std::int64_t hits, std::int64_t cards, std::int32_t options)
{
    const velarin::TTestJudgement j = velarin::JudgeTest(hits, cards, options);
    const QString n = QString::number(cards);
    QStringList lines;
    lines << tr("Итог проверки: верно %1 из %2 (%3).")
                 .arg(QString::number(hits), n, ShareText(static_cast<double>(hits) / static_cast<double>(cards)));
    // What guessing gives, said by the counts the verdicts start at: a range
    // of hits would cover more than its name says and could hold a count the
    // verdict beside it calls unlikely.
    const velarin::TNeededHits needed = velarin::NeededHits(cards, options);
    const QString expected = ExpectedHitsText(j.Chance.Expected);
    if (needed.At1 == needed.At5)   // one count reaches both levels: the stronger is said
        lines << tr("Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 1 % случаев.")
                     .arg(expected, n, QString::number(needed.At1));
    else if (needed.At1 <= cards)
        lines << tr("Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 5 % случаев, %4 или больше — реже "
                    "чем в 1 %.")
                     .arg(expected, n, QString::number(needed.At5), QString::number(needed.At1));
    else if (needed.At5 <= cards)
        lines << tr("Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 5 % случаев.")
                     .arg(expected, n, QString::number(needed.At5));
    else
        lines << tr("Угадывание даёт в среднем %1 из %2.").arg(expected, n);
    if (j.Chance.Probability)
        lines << tr("Вероятность наугад угадать %1 или больше из %2:").arg(QString::number(hits), n) + QLatin1Char(' ')
                     + ProbabilityText(*j.Chance.Probability, j.Chance.Approximate) + QLatin1Char('.');
    switch (j.Verdict) {
    case velarin::TTestVerdict::Unlikely1:
    case velarin::TTestVerdict::Unlikely5:
        lines << TestVerdict(j.Verdict);
        break;
    case velarin::TTestVerdict::LikeGuessing:
        lines << tr("Так бывает и при угадывании.");
        break;
    case velarin::TTestVerdict::BelowGuessing:
        // Its own figure, the other side's: as few hits or fewer.
        if (const std::optional<double> fewer = velarin::GuessLowerTail(hits, cards, options))
            lines << tr("Вероятность наугад угадать %1 или меньше из %2:").arg(QString::number(hits), n) + QLatin1Char(' ')
                         + ProbabilityText(*fewer, false) + QLatin1Char('.');
        lines << tr("Меньше, чем обычно даёт угадывание: так мало наугад бывает реже чем в 2,5 % случаев.");
        break;
    }
    // A percent sign or a dash never starts a line of its own ("38 %" wraps whole).
    return lines.join(QLatin1Char('\n'))
        .replace(QStringLiteral(" %"), QStringLiteral("\u00A0%"))
        .replace(QStringLiteral(" —"), QStringLiteral("\u00A0—"));
}

bool TTestPanel::ConfirmBreakOff(QWidget* window)
{
    QPointer<QWidget> self(window);
    QMessageBox* box = NewMessageBox(QMessageBox::Question,
                                     tr("Прервать проверку? Она будет записана в дневник как прерванная."),
                                     QMessageBox::Yes | QMessageBox::No, window, "BreakOffBox");
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    const QMessageBox::StandardButton answer = ExecMessageBox(box);
    return self && answer == QMessageBox::Yes;
}

bool TTestPanel::OfferToEnd(QWidget* window)
{
    QPointer<QWidget> self(window);
    QMessageBox* box = NewMessageBox(
        QMessageBox::Warning,
        tr("Компьютер не дал случайного числа для следующей карты, поэтому проверка не может продолжаться. "
           "Закончить проверку? Она будет записана в дневник как прерванная."),
        QMessageBox::Yes | QMessageBox::No, window, "NoRandomBox");
    box->button(QMessageBox::Yes)->setText(tr("Закончить проверку"));
    box->button(QMessageBox::No)->setText(tr("Попробовать ещё раз"));
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    const bool ending = ExecMessageBox(box) == QMessageBox::Yes;
    return self && ending;
}
