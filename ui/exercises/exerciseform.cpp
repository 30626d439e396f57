#include "ui/exercises/exerciseform.h"

#include <system_error>

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include "ui/exercises/announce.h"
#include "ui/exercises/captionpanel.h"
#include "ui/exercises/cardshape.h"
#include "ui/exercises/cgauge.h"
#include "core/chance/chance.h"
#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"
#include "ui/common/hidpi.h"
#include "ui/files/journalfile.h"
#include "ui/exercises/optionkeys.h"
#include "ui/common/look.h"
#include "ui/common/messagebox.h"
#include "ui/common/messages.h"
#include "ui/exercises/picturebutton.h"
#include "ui/files/resultsfile.h"
#include "core/results/resultslocation.h"

namespace {
const char* const OptionProperty = "option";

const char* const ResourceProperty = "resource";   // of a hidden picture

// Where a test's words go in each window, in the kinds' order: its card count
// near the window's card number, its result over the place of the option
// buttons, each on ground the window's own layout leaves free for the longest
// count and for the result.
struct TTestPlaces {
    QPoint Count;
    QRect Result;
};
const TTestPlaces TestPlaces[] = {
    {{96, 56}, {352, 88, 424, 248}},    // black-and-white cards: above "карта №"; the right half down to the score
    {{88, 56}, {400, 64, 376, 248}},    // grey-black-white cards: above the card; from the buttons' panel down
    {{56, 16}, {336, 48, 440, 320}},    // colour cards: above "карта №:"; right of the card down to the score
    {{80, 32}, {304, 224, 472, 304}},   // digits: above the score; the ring's panel and above it
    {{416, 512}, {408, 48, 376, 440}},  // figures: under the buttons' panel; the panel's place
    {{360, 352}, {352, 32, 424, 305}},  // emotions: under the buttons' panel; the panel's place
};
static_assert(std::size(TestPlaces) == velarin::ExerciseKindCount, "a place for every exercise");

// A modal box over `window`, named `name` for the tests. The frame may be
// closed (and the window with it) while the box is up, so neither is assumed
// to survive exec(); false when the window has gone.
bool ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& text, const char* name)
{
    QPointer<QWidget> self(window);
    AskMessageBox(icon, text, QMessageBox::Ok, window, name);
    return self;
}
}

TExerciseForm::TExerciseForm(velarin::TExerciseKind kind, std::span<const TElement> layout, QWidget* parent)
    : TChildForm(KindName(kind), QSize(792, 554), parent), FKind(kind)
{
    QPalette pal = palette();
    look::SetTextColours(pal, style());
    setPalette(pal);

    Build(layout);
    Label3 = Element<QLabel>("Label3");
    Label6 = Element<QLabel>("Label6");
    Label4 = Element<QLabel>("Label4");
    CGauge1 = Element<TCGauge>("CGauge1");
    // Picture buttons take no focus from a click; the keys reach them.
    QList<QAbstractButton*> pictureButtons;
    for (QAbstractButton* b : FOptionButtons)
        if (qobject_cast<TPictureButton*>(b))
            pictureButtons.append(b);
    if (!pictureButtons.isEmpty())
        new TOptionKeys(this, pictureButtons);
    // Like the score fields, it starts empty whatever the counters hold.
    CGauge1->setToolTip(GaugeTip({}));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // A coarse timer may end a 500 ms reveal up to 25 ms early or late.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(velarin::KindInfo(kind).RevealMs);
    connect(Timer1, &QTimer::timeout, this, &TExerciseForm::Timer1Timer);

    // F2 speaks the score in full at any time.
    auto* scoreKey = new QShortcut(QKeySequence(Qt::Key_F2), this, this, &TExerciseForm::SpeakScore,
                                   Qt::WidgetWithChildrenShortcut);
    scoreKey->setObjectName(QStringLiteral("ScoreKey"));

    N1 = SetMenuItem(tr("Завершение упражнения"));
    connect(N1, &QAction::triggered, this, &TExerciseForm::N1Click);
    FSinceLast.start();   // until it is shown
}

void TExerciseForm::showEvent(QShowEvent* event)
{
    if (!FShown) {
        FShown = true;
        FSinceLast.start();
    }
    TChildForm::showEvent(event);
}

void TExerciseForm::changeEvent(QEvent* event)
{
    // The desktop's palette changed (say, to a dark one), or the window moved
    // under another parent: the texts take their colours anew for the new
    // face. Setting the palette sends one more change, which finds nothing to do.
    if (event->type() == QEvent::PaletteChange) {
        QPalette pal = palette();
        if (look::SetTextColours(pal, style()))
            setPalette(pal);
        ColourTestResult();
    }
    TChildForm::changeEvent(event);
}

QString TExerciseForm::AnswerText(const velarin::TAnswerResult& r) const
{
    return (r.Hit ? tr("%1, верно. %2 из %3") : tr("%1, неверно. %2 из %3"))
        .arg(OptionName(r.Drawn), QString::number(r.Hits), QString::number(r.Cards));
}

QString TExerciseForm::ScoreText() const
{
    // The gauge's tooltip without its heading, read as sentences.
    QStringList lines = CGauge1->toolTip().split(QLatin1Char('\n'));
    lines.removeFirst();
    if (lines.size() > 1 && !lines.first().endsWith(QLatin1Char('.')))
        lines.first() += QLatin1Char('.');
    return lines.join(QLatin1Char(' '));
}

void TExerciseForm::SpeakScore()
{
    if (!FTest)
        Announce(this, ScoreText());
    // Once a test is over its result is the score in full; until then the
    // score (or that it is kept back) and how far the test has come.
    else if (FTest->Complete())
        Announce(this, FTestResult->toPlainText());
    else
        Announce(this, ScoreText() + QLatin1Char(' ') + FTestLabel->text() + QLatin1Char('.'));
}

QString TExerciseForm::GaugeTip(const velarin::TChance& chance) const
{
    if (!FTest)
        return ChanceTip(tr("Текущее упражнение"), chance, tr("Ответов пока нет."), TChanceWords::FreePlay);
    // Without feedback the score is kept back until the end. A test is judged
    // on its planned length only: a verdict before the end would be one more
    // chance for luck to pass for a gift.
    const bool kept = !FTest->Plan().Feedback && !FTest->Complete();
    return ChanceTip(tr("Проверка"), kept ? velarin::TChance{} : chance,
                     kept ? tr("Счёт будет показан в конце проверки.") : tr("Ответов пока нет."),
                     FTest->Complete() ? TChanceWords::TestEnd : TChanceWords::TestUnderway);
}

QString TExerciseForm::FaceDownName() { return tr("карта рубашкой вверх"); }

QString TExerciseForm::OptionName(int option) const
{
    for (const QAbstractButton* b : FOptionButtons)
        if (OptionOf(b) == option)
            return b->accessibleName().isEmpty() ? b->text() : b->accessibleName();
    return {};
}

QString TExerciseForm::FaceUpName(int card) const
{
    const QString option = OptionName(card);
    return option.isEmpty() ? QString() : tr("карта: %1").arg(option);
}

bool TExerciseForm::event(QEvent* event)
{
    // Sent when the window moves to a screen of another device pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal)
        ReloadPictures();
    return TChildForm::event(event);
}

void TExerciseForm::ReloadPictures()
{
    for (QLabel* l : findChildren<QLabel*>()) {
        const QString resource = l->property(ResourceProperty).toString();
        if (!resource.isEmpty() && l->pixmap().devicePixelRatio() != l->devicePixelRatioF())
            l->setPixmap(PictureForRatio(resource, l->devicePixelRatioF()));
    }
}

void TExerciseForm::MissingElement(const char* name, const char* type) const
{
    qFatal("%s: no element %s of type %s in the window's layout", metaObject()->className(), name, type);
}

QFont TExerciseForm::LabelFont() { return look::Sans(16, true, true); }

void TExerciseForm::Build(std::span<const TElement> layout)
{
    for (const TElement& e : layout) {
        QWidget* parent = e.Parent ? Element(e.Parent) : this;
        // The table's texts are marked for translation in this class's
        // context; resource paths and digits have no translation and pass unchanged.
        const QString text = e.Kind == TElementKind::Picture || e.Kind == TElementKind::PictureButton
                                 ? QString::fromUtf8(e.Text ? e.Text : "")
                                 : tr(e.Text ? e.Text : "");
        QWidget* w = nullptr;
        switch (e.Kind) {
        case TElementKind::Label:
        case TElementKind::Value:
            w = new QLabel(e.Kind == TElementKind::Label ? text : QString(), parent);
            break;
        case TElementKind::Gauge:
            w = new TCGauge(parent);
            break;
        case TElementKind::Panel: {
            auto* f = new QFrame(parent);
            f->setFrameStyle(QFrame::Panel | QFrame::Raised);
            f->setLineWidth(1);
            w = f;
            break;
        }
        case TElementKind::CaptionPanel: {
            auto* c = new TCaptionPanel(parent);
            c->SetCaption(text);
            w = c;
            break;
        }
        case TElementKind::Shape:
            w = new TCardShape(parent);
            break;
        case TElementKind::Picture: {
            auto* l = new QLabel(parent);
            l->setProperty(ResourceProperty, text);
            l->setPixmap(PictureForRatio(text, l->devicePixelRatioF()));
            l->hide();
            w = l;
            break;
        }
        case TElementKind::PictureButton:
            w = new TPictureButton(text, parent);
            break;
        case TElementKind::TextButton:
            w = new QPushButton(text, parent);
            break;
        }
        w->setObjectName(QString::fromLatin1(e.Name));
        w->setFont(e.Font ? e.Font() : LabelFont());
        if (e.Width > 0 && e.Height > 0) {
            w->setGeometry(e.Left, e.Top, e.Width, e.Height);
        } else { // sized by its content
            w->move(e.Left, e.Top);
            w->adjustSize();
        }
        if (e.Spoken)
            w->setAccessibleName(tr(e.Spoken));
        if (e.Option >= 0) {
            w->setProperty(OptionProperty, e.Option);
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                FOptionButtons.append(b);
        }
    }
}

int TExerciseForm::OptionOf(const QObject* button)
{
    const QVariant v = button ? button->property(OptionProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TExerciseForm::ShowValue(QLabel* label, int value)
{
    // The left edge stays; the width follows the text.
    label->setText(QString::number(value));
    label->adjustSize();
}

void TExerciseForm::Answer(int option)
{
    // A test's result stands in the options' place: no card follows its last.
    if (FTest && FTest->Complete())
        return;
    const std::int64_t thinkMs = FSinceLast.restart();
    velarin::TAnswerResult r;
    try {
        r = FTest ? FTest->Answer(option) : velarin::AnswerCard(FKind, option);
    } catch (const std::system_error&) {
        OfferToEndTest();   // the card was never drawn: nothing counted
        return;
    }
    const bool feedback = !FTest || FTest->Plan().Feedback;
    QString words;
    if (feedback) {
        ShowFaceUp(r.Drawn);
        // Renaming sends the screen reader a name-change event: it announces the card.
        CardView()->setAccessibleName(FaceUpName(r.Drawn));
        ShowScore(r);
        // An earlier card still face up keeps its countdown; the new card goes
        // face down with it.
        if (!Timer1->isActive())
            Timer1->start();
        words = AnswerText(r);
    } else {
        // The card stays face down and the score kept back; only the count moves.
        ShowValue(Label3, r.Cards);
        words = tr("Ответ принят.");
    }
    // A test says more after the answer: the next card, or its result.
    const auto sayNext = [&words](const QString& more) {
        if (!words.endsWith(QLatin1Char('.')))
            words += QLatin1Char('.');
        words += QLatin1Char(' ') + more;
    };
    const bool last = FTest && FTest->Complete();
    if (FTest) {
        ShowTestCount();
        if (!last)
            sayNext(tr("Дальше карта %1 из %2.").arg(QString::number(r.Cards + 1), QString::number(FTest->Plan().Length)));
    }
    if (!last)
        Announce(this, words);

    // Written before the click is done; the card and the score above do not
    // depend on it.
    if (FJournalRun == 0)
        FJournalRun = FTest ? Journal().BeginTest(FKind, {FTest->Plan().Length, velarin::TCardSource::System,
                                                          FTest->Plan().Feedback})
                            : Journal().BeginRun(FKind);
    TellJournal(Journal().Answer(FJournalRun, option, r.Drawn, thinkMs), false);

    if (!last)
        return;
    // The last card: the test ends by itself, its result in place of the options.
    if (!feedback)
        ShowScore(r);
    ShowTestResult();
    sayNext(FTestResult->toPlainText());
    Announce(this, words);
    EndAndSave(true);
}

void TExerciseForm::ShowScore(const velarin::TAnswerResult& r)
{
    ShowValue(Label3, r.Cards);
    ShowValue(Label4, r.Hits);
    ShowValue(Label6, r.Cards - r.Hits);
    if (r.Hits > 0)
        CGauge1->SetProgress(r.Percent);
    CGauge1->setToolTip(GaugeTip(velarin::ScoreChance({r.Hits, r.Cards, velarin::KindInfo(FKind).Options})));
}

void TExerciseForm::StartTest(const velarin::TTestPlan& plan)
{
    if (FTest)
        return;   // a window plays one test
    FTest.emplace(plan);
    const QString caption = tr("Проверка: %1").arg(KindName(FKind));
    setWindowTitle(caption);
    setAccessibleName(caption);
    CGauge1->setToolTip(GaugeTip({}));

    const TTestPlaces& places = TestPlaces[static_cast<std::size_t>(FKind)];
    FTestLabel = new QLabel(this);
    FTestLabel->setObjectName(QStringLiteral("TestLabel"));
    FTestLabel->setFont(LabelFont());
    FTestLabel->move(places.Count);
    ShowTestCount();
    FTestLabel->show();

    // Read-only text: it takes the focus, its lines can be read by the caret
    // and copied, and a screen reader reads it as text.
    FTestResult = new QTextEdit(this);
    FTestResult->setObjectName(QStringLiteral("TestResult"));
    FTestResult->setReadOnly(true);
    FTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FTestResult->setTabChangesFocus(true);
    FTestResult->setFrameShape(QFrame::NoFrame);
    FTestResult->setFont(ResultFont());
    FTestResult->setAccessibleName(tr("Итог проверки"));
    FTestResult->setGeometry(places.Result);
    ColourTestResult();
    FTestResult->hide();
}

QFont TExerciseForm::ResultFont() { return look::Sans(16, true); }

void TExerciseForm::ColourTestResult()
{
    if (!FTestResult)
        return;
    // On the window's own ground, in its text colour, as the labels are.
    QPalette pal = FTestResult->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, palette().color(group, QPalette::Window));
        pal.setColor(group, QPalette::Text, palette().color(group, QPalette::WindowText));
    }
    FTestResult->setPalette(pal);
}

void TExerciseForm::ShowTestCount()
{
    const QString length = QString::number(FTest->Plan().Length);
    FTestLabel->setText(FTest->Complete()
                            ? tr("Проверка окончена: %1 из %2").arg(QString::number(FTest->Cards()), length)
                            : tr("Проверка: карта %1 из %2").arg(QString::number(FTest->Cards() + 1), length));
    FTestLabel->adjustSize();
    // Heard with the window's name as the focus enters it, the start's "карта 1 из N" first of all.
    setAccessibleName(FTest->Complete()
                          ? windowTitle()
                          : tr("%1, карта %2 из %3").arg(windowTitle(), QString::number(FTest->Cards() + 1), length));
}

void TExerciseForm::ShowTestResult()
{
    FTestResult->setPlainText(
        TestResultText(FTest->Hits(), FTest->Cards(), velarin::KindInfo(FKind).Options));
    FTestResult->show();
    // The focus goes to the result before the options go, so that it never
    // passes through another control on the way; the window hands it on there
    // whenever it is given the focus.
    FTestResult->setFocus(Qt::OtherFocusReason);
    setFocusProxy(FTestResult);
    FOptionButtons.first()->parentWidget()->hide();
}

QString TExerciseForm::TestResultText(std::int64_t hits, std::int64_t cards, std::int32_t options)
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

void TExerciseForm::TellJournal(const velarin::TJournalStatus& status, bool runEnded)
{
    if (FJournalTold || !JournalNeedsTelling(status, runEnded))
        return;
    FJournalTold = true;
    if (status.Failure == velarin::TJournalFailure::SharedFolder) {
        if (FFolderTold)
            return;   // the end's save has said it
        FFolderTold = true;
    }
    if (runEnded) {
        // The window goes next; the frame may go with it while the box is up.
        ShowBox(this, QMessageBox::Warning, JournalMessage(status), "JournalErrorBox");
        return;
    }
    // The exercise goes on: the box waits beside it instead of stopping the click.
    ShowMessageBoxBeside(NewMessageBox(QMessageBox::Warning, JournalMessage(status), QMessageBox::Ok, this,
                                       "JournalErrorBox"));
}

void TExerciseForm::Timer1Timer()
{
    Timer1->stop();
    velarin::EndReveal(FKind);
    ShowFaceDown();
    CardView()->setAccessibleName(FaceDownName());
}

void TExerciseForm::N1Click()
{
    if (Releasing())
        return;
    if (FTest && FTest->Complete()) {
        // Saved when its last card was answered.
        Release();
        return;
    }
    if (FTest && FTest->Cards() > 0 && !ConfirmBreakOff())
        return;
    if (EndAndSave(false)) {
        SayWhenGone(SavedWords());
        Release();
    }
}

QString TExerciseForm::SavedWords() const
{
    const QString file = QFileInfo(QString::fromStdString(ResultsFilePath())).fileName();
    if (FTest)
        return FSaved ? tr("Проверка прервана, результаты сохранены в «%1».").arg(file)
                      : tr("Проверка прервана и записана в дневник.");
    // A run without a hit is not saved (the usual rule): nothing to confirm.
    return FSaved ? tr("Результаты сохранены в «%1».").arg(file) : QString();
}

void TExerciseForm::SayWhenGone(const QString& words)
{
    if (words.isEmpty())
        return;
    QWidget* frame = window();
    if (frame == this) {
        Announce(this, words);
        return;
    }
    // Said once the window has gone and the frame has the focus back: Orca
    // speaks the frame's name as it does, and would cut off words said before.
    connect(this, &QObject::destroyed, frame, [frame, words] { Announce(frame, words); });
}

bool TExerciseForm::ConfirmBreakOff()
{
    QPointer<TExerciseForm> self(this);
    QMessageBox* box = NewMessageBox(QMessageBox::Question,
                                     tr("Прервать проверку? Она будет записана в дневник как прерванная."),
                                     QMessageBox::Yes | QMessageBox::No, this, "BreakOffBox");
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    const QMessageBox::StandardButton answer = ExecMessageBox(box);
    return self && answer == QMessageBox::Yes;
}

void TExerciseForm::OfferToEndTest()
{
    QPointer<TExerciseForm> self(this);
    QMessageBox* box = NewMessageBox(
        QMessageBox::Warning,
        tr("Компьютер не дал случайного числа для следующей карты, поэтому проверка не может продолжаться. "
           "Закончить проверку? Она будет записана в дневник как прерванная."),
        QMessageBox::Yes | QMessageBox::No, this, "NoRandomBox");
    box->button(QMessageBox::Yes)->setText(tr("Закончить проверку"));
    box->button(QMessageBox::No)->setText(tr("Попробовать ещё раз"));
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    const bool ending = ExecMessageBox(box) == QMessageBox::Yes;
    if (self && ending && EndAndSave(false))
        Release();
}

bool TExerciseForm::EndAndSave(bool completed)
{
    const std::string path = ResultsFilePath();
    // Only a run that will be saved makes the user's data folder. A test's
    // hits join the kind's counters at its end.
    const bool toSave = velarin::Counters(FKind).Hits != 0 || (FTest && FTest->Hits() != 0);
    const int folderError = toSave ? PrepareResultsFolder() : 0;
    // A folder of another user's, or one others may write to, is not written
    // to: the run stays in the counters, as after any failed save.
    const bool sharedFolder = folderError == velarin::ResultsFolderShared;
    velarin::TEndResult r;
    velarin::TJournalStatus saving;
    if (sharedFolder) {
        if (FTest) {
            // As its End would, short of the save.
            const velarin::TExerciseCounters c = velarin::Counters(FKind);
            velarin::SetCounters(FKind, {velarin::SaturatingAdd(c.Hits, FTest->Hits()),
                                         velarin::SaturatingAdd(c.Cards, FTest->Cards())});
        }
        r.SaveAttempted = true;
        r.Save.Ok = false;
    } else {
        // Should the program stop during the save, the journal says the test
        // may or may not be in the file.
        if (FTest && toSave && FJournalRun != 0)
            saving = Journal().SaveBegins(FJournalRun, completed, {});
        r = FTest ? FTest->End(path) : velarin::EndExercise(FKind, path);
    }
    // The run's end goes into the journal at once, whatever the boxes below
    // meet (the frame may be closed while one is up).
    velarin::TJournalStatus journal;
    const bool saved = r.SaveAttempted && r.Save.Ok;
    FSaved = saved;
    if (FJournalRun != 0)
        journal = FTest ? Journal().EndTest(FJournalRun, saved, completed) : Journal().EndRun(FJournalRun, saved);
    if (journal.DamagedAs.empty())
        journal.DamagedAs = saving.DamagedAs;   // set aside by the first of the two writes
    if (r.SaveAttempted && !r.Save.Ok && folderError != 0)
        r.Save.Error = folderError;   // why the folder is missing, not that it is
    // A save that replaced the file is a save, its run counted and gone from
    // the counters, even when the system did not confirm it reached the disk;
    // that doubt is told in the box that tells of failures.
    const bool unconfirmed = r.SaveAttempted && r.Save.Ok && !r.Save.UnsyncedFolder.empty();
    if (sharedFolder) {
        if (!FFolderTold) {
            FFolderTold = true;
            if (!ShowBox(this, QMessageBox::Warning, SharedFolderText(path.substr(0, path.rfind('/'))),
                         "FolderErrorBox"))
                return false;
        }
    } else if ((r.SaveAttempted && !r.Save.Ok) || unconfirmed) {
        if (!ShowBox(this, QMessageBox::Warning,
                     unconfirmed ? UnconfirmedSaveText(path, r.Save) : SaveFailedText(path, r.Save), "SaveErrorBox"))
            return false;
    }
    // Told once: the save just made leaves a file that reads whole again.
    if (r.SaveAttempted && !r.Save.KeptAs.empty()
        && !ShowBox(this, QMessageBox::Information, KeptFileText(r.Save.KeptAs), "KeptFileBox"))
        return false;
    if (FJournalRun != 0) {
        QPointer<TExerciseForm> self(this);
        TellJournal(journal, true);
        if (!self)
            return false;
    }
    return true;
}
