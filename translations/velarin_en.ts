<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>TCGauge</name>
    <message>
        <source>процент верных ответов</source>
        <translation>percentage of right answers</translation>
    </message>
</context>
<context>
    <name>TChanceText</name>
    <message>
        <source>%1 верный из %2</source>
        <translation>%1 right out of %2</translation>
    </message>
    <message>
        <source>%1 верных из %2</source>
        <translation>%1 right out of %2</translation>
    </message>
    <message>
        <source>меньше чем 1 из 1000 трлн</source>
        <translation>less than 1 in 1000 trillion</translation>
    </message>
    <message>
        <source> трлн</source>
        <translation> trillion</translation>
    </message>
    <message>
        <source> млрд</source>
        <translation> billion</translation>
    </message>
    <message>
        <source> млн</source>
        <translation> million</translation>
    </message>
    <message>
        <source> тыс.</source>
        <translation> thousand</translation>
    </message>
    <message>
        <source>1 из %1</source>
        <translation>1 in %1</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>меньше %1</source>
        <translation>less than %1</translation>
    </message>
    <message>
        <source>около %1</source>
        <translation>about %1</translation>
    </message>
    <message>
        <source>Числа в файле результатов противоречат друг другу:</source>
        <translation>The numbers in the results file contradict each other:</translation>
    </message>
    <message>
        <source>верных ответов больше, чем карт, или есть отрицательные.</source>
        <translation>more right answers than cards, or negative numbers.</translation>
    </message>
    <message>
        <source>Сравнить их с угадыванием нельзя.</source>
        <translation>They cannot be compared with guessing.</translation>
    </message>
    <message>
        <source>Простое угадывание даёт в среднем %1, то есть %2 из %3.</source>
        <translation>Plain guessing gives %1 on average, that is %2 of %3.</translation>
    </message>
    <message>
        <source>Вероятность наугад угадать %1 или больше из %2:</source>
        <translation>The chance of guessing %1 or more of %2:</translation>
    </message>
    <message>
        <source>больше %1</source>
        <translation>more than %1</translation>
    </message>
    <message>
        <source>Все ответы в дневнике: %1</source>
        <translation>All answers in the journal: %1</translation>
    </message>
    <message>
        <source>Даже если играть сколько угодно и остановиться в самый удачный момент, угадывание дало бы такой результат реже чем в 1 % случаев.</source>
        <translation>Even playing as long as one likes and stopping at the luckiest moment, guessing would give such a result less than 1% of the time.</translation>
    </message>
    <message>
        <source>Даже если играть сколько угодно и остановиться в самый удачный момент, угадывание дало бы такой результат реже чем в 5 % случаев.</source>
        <translation>Even playing as long as one likes and stopping at the luckiest moment, guessing would give such a result less than 5% of the time.</translation>
    </message>
    <message>
        <source>Наугад так бывает реже чем в 1 % случаев: вряд ли это везение.</source>
        <translation>By guessing this happens in less than 1% of cases: unlikely to be luck.</translation>
    </message>
    <message>
        <source>Наугад так бывает реже чем в 5 % случаев: вряд ли это везение.</source>
        <translation>By guessing this happens in less than 5% of cases: unlikely to be luck.</translation>
    </message>
    <message>
        <source>Вероятность наугад дойти до такого результата, как бы долго ни играть:</source>
        <translation>The chance of guessing reaching such a result, however long one plays:</translation>
    </message>
    <message>
        <source>Все ответы, и сохранённые, и нет, — в дневнике: судить о везении там.</source>
        <translation>Every answer, saved or not, is in the journal: judge luck there.</translation>
    </message>
    <message>
        <source>Сравнение с угадыванием — в конце проверки: её длина задана заранее.</source>
        <translation>The comparison with guessing comes at the end of the test: its length was fixed in advance.</translation>
    </message>
    <message>
        <source>; вероятность наугад дойти до такого результата, как бы долго ни играть: </source>
        <translation>; the chance of guessing reaching such a result, however long one plays: </translation>
    </message>
    <message>
        <source>Только по сохранённым упражнениям:</source>
        <translation>Over the saved exercises only:</translation>
    </message>
    <message>
        <source>вероятность наугад дойти до такого результата, как бы долго ни играть:</source>
        <translation>the chance of guessing reaching such a result, however long one plays:</translation>
    </message>
</context>
<context>
    <name>TExerciseForm</name>
    <message>
        <source>Текущее упражнение</source>
        <translation>Current exercise</translation>
    </message>
    <message>
        <source>Ответов пока нет.</source>
        <translation>No answers yet.</translation>
    </message>
    <message>
        <source>Завершение упражнения</source>
        <translation>End exercise</translation>
    </message>
    <message>
        <source>карта рубашкой вверх</source>
        <translation>card face down</translation>
    </message>
    <message>
        <source>карта: %1</source>
        <translation>card: %1</translation>
    </message>
    <message>
        <source>белый</source>
        <translation>white</translation>
    </message>
    <message>
        <source>чёрный</source>
        <translation>black</translation>
    </message>
    <message>
        <source>серый</source>
        <translation>grey</translation>
    </message>
    <message>
        <source>зелёный</source>
        <translation>green</translation>
    </message>
    <message>
        <source>жёлтый</source>
        <translation>yellow</translation>
    </message>
    <message>
        <source>красный</source>
        <translation>red</translation>
    </message>
    <message>
        <source>фиолетовый</source>
        <translation>violet</translation>
    </message>
    <message>
        <source>синий</source>
        <translation>blue</translation>
    </message>
    <message>
        <source>карта №</source>
        <translation>card no.</translation>
    </message>
    <message>
        <source>неверных ответов:</source>
        <translation>wrong answers:</translation>
    </message>
    <message>
        <source>верных ответов:</source>
        <translation>right answers:</translation>
    </message>
    <message>
        <source>карта №:</source>
        <translation>card no.:</translation>
    </message>
    <message>
        <source>волны</source>
        <translation>waves</translation>
    </message>
    <message>
        <source>звезда</source>
        <translation>star</translation>
    </message>
    <message>
        <source>квадрат</source>
        <translation>square</translation>
    </message>
    <message>
        <source>крест</source>
        <translation>cross</translation>
    </message>
    <message>
        <source>круг</source>
        <translation>circle</translation>
    </message>
    <message>
        <source>треугольник</source>
        <translation>triangle</translation>
    </message>
    <message>
        <source>Безразличие</source>
        <translation>Indifference</translation>
    </message>
    <message>
        <source>Веселье</source>
        <translation>Merriment</translation>
    </message>
    <message>
        <source>Застенчивая радость</source>
        <translation>Shy joy</translation>
    </message>
    <message>
        <source>Бурная радость</source>
        <translation>Wild joy</translation>
    </message>
    <message>
        <source>Плохое самочувствие</source>
        <translation>Feeling unwell</translation>
    </message>
    <message>
        <source>Скорбь</source>
        <translation>Grief</translation>
    </message>
    <message>
        <source>Глубокая печаль</source>
        <translation>Deep sorrow</translation>
    </message>
    <message>
        <source>Скепсис</source>
        <translation>Scepticism</translation>
    </message>
    <message>
        <source>Враждебность</source>
        <translation>Hostility</translation>
    </message>
    <message>
        <source>Злость</source>
        <translation>Anger</translation>
    </message>
    <message>
        <source>Сильная злость</source>
        <translation>Rage</translation>
    </message>
    <message>
        <source>Грусть</source>
        <translation>Sadness</translation>
    </message>
    <message>
        <source>%1, верно. %2 из %3</source>
        <translation>%1, right. %2 of %3</translation>
    </message>
    <message>
        <source>%1, неверно. %2 из %3</source>
        <translation>%1, wrong. %2 of %3</translation>
    </message>
    <message>
        <source>Ответ принят.</source>
        <translation>Answer taken.</translation>
    </message>
    <message>
        <source>Результаты сохранены в «%1».</source>
        <translation>Results saved in &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>TExerciseTable</name>
    <message>
        <source>Черно-белые карты</source>
        <translation>Black-and-white cards</translation>
    </message>
    <message>
        <source>ч/б карты</source>
        <translation>b/w cards</translation>
    </message>
    <message>
        <source>с чёрно - белыми</source>
        <translation>black and white</translation>
    </message>
    <message>
        <source>Серо-черно-белые карты</source>
        <translation>Grey-black-white cards</translation>
    </message>
    <message>
        <source>с/ч/б карты</source>
        <translation>g/b/w cards</translation>
    </message>
    <message>
        <source>с серо - чёрно - белыми</source>
        <translation>grey, black and white</translation>
    </message>
    <message>
        <source>Цвета</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>цвета</source>
        <translation>colours</translation>
    </message>
    <message>
        <source>с цветными</source>
        <translation>coloured</translation>
    </message>
    <message>
        <source>Цифры</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>цифры</source>
        <translation>digits</translation>
    </message>
    <message>
        <source>- с цифрами</source>
        <translation>- digits</translation>
    </message>
    <message>
        <source>Фигуры</source>
        <translation>Figures</translation>
    </message>
    <message>
        <source>фигуры</source>
        <translation>figures</translation>
    </message>
    <message>
        <source>- с фигурами</source>
        <translation>- figures</translation>
    </message>
    <message>
        <source>Эмоции</source>
        <translation>Emotions</translation>
    </message>
    <message>
        <source>эмоции</source>
        <translation>emotions</translation>
    </message>
    <message>
        <source>- с эмоциями</source>
        <translation>- emotions</translation>
    </message>
</context>
<context>
    <name>TFormDnevnik</name>
    <message>
        <source>Дневник пуст: ответы появятся здесь после первой карты.</source>
        <translation>The journal is empty: the answers will appear here after the first card.</translation>
    </message>
    <message>
        <source>Ответов этого упражнения в дневнике пока нет.</source>
        <translation>The journal holds no answers of this exercise yet.</translation>
    </message>
    <message>
        <source>Ответов: %1, верных: %2 (%3); наугад в среднем %4</source>
        <translation>Answers: %1, right: %2 (%3); guessing gives %4 on average</translation>
    </message>
    <message>
        <source>В «Rezult.rzt»: %1.</source>
        <translation>In &quot;Rezult.rzt&quot;: %1.</translation>
    </message>
    <message>
        <source>%1 — упражнения не завершены</source>
        <translation>%1 — exercises not ended</translation>
    </message>
    <message>
        <source>%1 — завершены без верных ответов, карты не перенесены в сохранение</source>
        <translation>%1 — ended without a right answer, cards not carried into the saved results</translation>
    </message>
    <message>
        <source> Не там: </source>
        <translation> Not there: </translation>
    </message>
    <message>
        <source> Неизвестно, там ли: %1 — завершены без верных ответов, когда дневник ещё не отмечал запуски программы.</source>
        <translation> Not known whether there: %1 — ended without a right answer before the journal recorded the program&apos;s starts.</translation>
    </message>
    <message>
        <source>Не учтены записи дневника, нарушающие его схему: %1.</source>
        <translation>Journal rows that break its schema, left out: %1.</translation>
    </message>
    <message>
        <source>Упражнений нет.</source>
        <translation>No exercises.</translation>
    </message>
    <message>
        <source>Упражнений: %1, по порядку, самое старое слева. Последнее: %2 верных из %3 (%4); угадывание не меньше чем в 95 % случаев даёт от %5 до %6 верных, в среднем %7. Процент по всем ответам до последнего упражнения включительно: %8.</source>
        <translation>Exercises: %1, in order, the oldest on the left. The last: %2 right out of %3 (%4); at least 95% of the time guessing gives from %5 to %6 right, %7 on average. The percentage over all answers up to and including the last exercise: %8.</translation>
    </message>
    <message>
        <source>Ответов нет.</source>
        <translation>No answers.</translation>
    </message>
    <message>
        <source>Сохранить в CSV</source>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>Дневник</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Завершить просмотр</source>
        <translation>End viewing</translation>
    </message>
    <message>
        <source>все упражнения</source>
        <translation>all exercises</translation>
    </message>
    <message>
        <source>Упражнения по порядку, % верных</source>
        <translation>Exercises in order, % right</translation>
    </message>
    <message>
        <source>Упражнения по порядку</source>
        <translation>Exercises in order</translation>
    </message>
    <message>
        <source>Верных сверх угадывания</source>
        <translation>Right answers above guessing</translation>
    </message>
    <message>
        <source>Сохранить в CSV…</source>
        <translation>Save as CSV…</translation>
    </message>
    <message>
        <source>Упражнения, новые сверху</source>
        <translation>Exercises, newest first</translation>
    </message>
    <message>
        <source>Ответы сохраняются в CSV…</source>
        <translation>Saving the answers as CSV…</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>выше верхней границы</source>
        <translation>above the upper bound</translation>
    </message>
    <message>
        <source>ниже нижней границы</source>
        <translation>below the lower bound</translation>
    </message>
    <message>
        <source>в границах</source>
        <translation>within the bounds</translation>
    </message>
    <message>
        <source>Ответов: %1. Верных сверх угадывания: %2, %3. Угадывание не меньше чем в 95 % случаев даёт от %4 до %5.</source>
        <translation>Answers: %1. Right answers above guessing: %2, %3. At least 95% of the time guessing gives from %4 to %5.</translation>
    </message>
    <message>
        <source>Полоса слева и пунктир справа: где угадывание остаётся не меньше чем в 95 % случаев (границы округлены наружу).</source>
        <translation>Band on the left and dashed lines on the right: where guessing stays at least 95% of the time (bounds rounded outwards).</translation>
    </message>
    <message>
        <source>проверки</source>
        <translation>tests</translation>
    </message>
    <message>
        <source>Проверки, новые сверху</source>
        <translation>Tests, newest first</translation>
    </message>
    <message>
        <source> Может быть, там: %1 — программа остановилась, когда сохраняла их.</source>
        <translation> Perhaps there: %1 — the program stopped while it was saving them.</translation>
    </message>
    <message>
        <source>; вероятность наугад дойти до такого результата, как бы долго ни играть: %1</source>
        <translation>; the chance of guessing reaching such a result, however long one plays: %1</translation>
    </message>
    <message>
        <source>Проверки заданной длины и общий итог по ним.</source>
        <translation>Tests of a set length and the verdict over all of them.</translation>
    </message>
    <message>
        <source>Ответы сохранены в файл «%1» в папке «%2».</source>
        <translation>Answers saved to &quot;%1&quot; in the folder &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>TFormProverka</name>
    <message>
        <source>Проверка</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Показывать каждую карту после ответа</source>
        <translation>Show each card after its answer</translation>
    </message>
    <message>
        <source>Если выключено, карты не открываются, а счёт виден только в конце.</source>
        <translation>When off, no card is turned up and the score shows only at the end.</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Упражнение:</source>
        <translation>Exercise:</translation>
    </message>
    <message>
        <source>Число карт:</source>
        <translation>Number of cards:</translation>
    </message>
    <message>
        <source>даже %1 из %1 мало: наугад так бывает не реже чем в %2 случаев</source>
        <translation>even %1 of %1 is not enough: guessing alone does that at least %2 of the time</translation>
    </message>
    <message>
        <source>нужно %1 из %2 и больше: наугад так бывает реже чем в %3 случаев</source>
        <translation>%1 of %2 or more needed: guessing alone does that less than %3 of the time</translation>
    </message>
    <message>
        <source>Число карт: от %1 до %2.</source>
        <translation>Number of cards: from %1 to %2.</translation>
    </message>
</context>
<context>
    <name>TFormReclama</name>
    <message>
        <source>Главное окно</source>
        <translation>Main window</translation>
    </message>
    <message>
        <source>Программа Веларин</source>
        <translation>The Velarin program</translation>
    </message>
</context>
<context>
    <name>TFormStatistica</name>
    <message>
        <source>Общий результат</source>
        <translation>Overall result</translation>
    </message>
    <message>
        <source>общий результат</source>
        <translation>overall result</translation>
    </message>
    <message>
        <source>все сохранённые упражнения</source>
        <translation>all saved exercises</translation>
    </message>
    <message>
        <source>последнее сохранённое упражнение каждого вида</source>
        <translation>the last saved exercise of each kind</translation>
    </message>
    <message>
        <source>последнее сохранённое упражнение</source>
        <translation>the last saved exercise</translation>
    </message>
    <message>
        <source>Сохранённых упражнений нет.</source>
        <translation>No saved exercises.</translation>
    </message>
    <message>
        <source> (наугад %1)</source>
        <translation> (guessing %1)</translation>
    </message>
    <message>
        <source>%1: последнее %2, среднее %3</source>
        <translation>%1: last %2, average %3</translation>
    </message>
    <message>
        <source>Статистика </source>
        <translation>Statistics </translation>
    </message>
    <message>
        <source>Статистика по всем упражнениям</source>
        <translation>Statistics of all exercises</translation>
    </message>
    <message>
        <source>(процент правильных ответов)</source>
        <translation>(percentage of right answers)</translation>
    </message>
    <message>
        <source>Последнее </source>
        <translation>Last </translation>
    </message>
    <message>
        <source>Среднее</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>Случайное угадывание</source>
        <translation>Random guessing</translation>
    </message>
    <message>
        <source>Завершить просмотр</source>
        <translation>End viewing</translation>
    </message>
</context>
<context>
    <name>TJournalRunsModel</name>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>Упражнение</source>
        <translation>Exercise</translation>
    </message>
    <message>
        <source>Ответов</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>Верных</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Процент</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>Вероятность наугад</source>
        <translation>Chance by guessing</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>сохранено</source>
        <translation>saved</translation>
    </message>
    <message>
        <source>без верных ответов</source>
        <translation>no right answers</translation>
    </message>
    <message>
        <source>не сохранено</source>
        <translation>not saved</translation>
    </message>
    <message>
        <source>не завершено</source>
        <translation>not ended</translation>
    </message>
    <message>
        <source>0,0033 % (1 из 30 тыс.)</source>
        <translation>0.0033% (1 in 30 thousand)</translation>
    </message>
    <message>
        <source>dd.MM.yyyy HH:mm</source>
        <translation>yyyy-MM-dd HH:mm</translation>
    </message>
    <message>
        <source>сохранено ли — неизвестно</source>
        <translation>saved or not — unknown</translation>
    </message>
</context>
<context>
    <name>TJournalTestsModel</name>
    <message>
        <source>Карт</source>
        <translation>Cards</translation>
    </message>
    <message>
        <source>завершена</source>
        <translation>completed</translation>
    </message>
    <message>
        <source>прервана</source>
        <translation>broken off</translation>
    </message>
    <message>
        <source>Проверок пока нет.</source>
        <translation>No tests yet.</translation>
    </message>
    <message>
        <source>Проверок: %1, все завершены.</source>
        <translation>Tests: %1, all completed.</translation>
    </message>
    <message>
        <source>Проверок: %1.</source>
        <translation>Tests: %1.</translation>
    </message>
    <message>
        <source>Из них прервано: %1 — их карты без ответа засчитаны как промахи.</source>
        <translation>Broken off: %1 — their unanswered cards count as misses.</translation>
    </message>
    <message>
        <source>Из них пропало из дневника: %1 — все их карты засчитаны как промахи.</source>
        <translation>Gone from the journal: %1 — all their cards count as misses.</translation>
    </message>
    <message>
        <source>Все проверки вместе: верных %1 из %2 (%3); наугад в среднем %4. Вероятность наугад дойти до такого результата, сколько бы проверок ни пройти: %5.</source>
        <translation>All tests together: %1 right out of %2 (%3); guessing gives %4 on average. The chance of guessing reaching such a result, however many tests one takes: %5.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Работа</source>
        <translation>Exercises</translation>
    </message>
    <message>
        <source>- с картами</source>
        <translation>- cards</translation>
    </message>
    <message>
        <source>выход из программы</source>
        <translation>quit the program</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Выход из программы</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Веларин</source>
        <translation>Velarin</translation>
    </message>
    <message>
        <source>Окно не открыто: недостаточно памяти.</source>
        <translation>The window was not opened: not enough memory.</translation>
    </message>
    <message>
        <source>Окно не открыто из-за внутренней ошибки программы.</source>
        <translation>The window was not opened because of an internal error of the program.</translation>
    </message>
    <message>
        <source>Дневник</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>- проверка...</source>
        <translation>- test...</translation>
    </message>
    <message>
        <source>Меню открывается клавишей F10.</source>
        <translation>Press F10 for the menu.</translation>
    </message>
</context>
<context>
    <name>TMessageBoxes</name>
    <message>
        <source>Веларин</source>
        <translation>Velarin</translation>
    </message>
</context>
<context>
    <name>TMessages</name>
    <message>
        <source>Это не обычный файл, а папка</source>
        <translation>This is not a regular file but a folder</translation>
    </message>
    <message>
        <source>Это не обычный файл</source>
        <translation>This is not a regular file</translation>
    </message>
    <message>
        <source>Этот файл принадлежит другому пользователю; программа его не трогает</source>
        <translation>This file belongs to another user; the program leaves it alone</translation>
    </message>
    <message>
        <source>Дневником сейчас пользуется другая копия программы. Ответы будут записаны в него, как только он освободится</source>
        <translation>Another copy of the program is using the journal right now. The answers will be written to it as soon as it is free</translation>
    </message>
    <message>
        <source>Файл повреждён или не является дневником программы, а переименовать его не удалось: %1</source>
        <translation>The file is damaged or is not the program&apos;s journal, and it could not be renamed: %1</translation>
    </message>
    <message>
        <source>Дневник записан более новой версией программы; эта версия его не читает и не изменяет</source>
        <translation>The journal was written by a newer version of the program; this version neither reads nor changes it</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>это файл другого пользователя</source>
        <translation>it is another user&apos;s file</translation>
    </message>
    <message>
        <source>папка принадлежит другому пользователю или в неё могут записывать другие</source>
        <translation>its folder belongs to another user, or others may write to it</translation>
    </message>
    <message>
        <source>им сейчас пользуется другая копия программы; откройте дневник чуть позже</source>
        <translation>another copy of the program is using it right now; open the journal a little later</translation>
    </message>
    <message>
        <source>файл повреждён или не является дневником программы</source>
        <translation>the file is damaged or is not the program&apos;s journal</translation>
    </message>
    <message>
        <source>он записан более новой версией программы, эта версия его не читает</source>
        <translation>it was written by a newer version of the program, which this version does not read</translation>
    </message>
    <message>
        <source>Нет прав доступа к этому файлу или папке</source>
        <translation>No permission to access this file or folder</translation>
    </message>
    <message>
        <source>Диск доступен только для чтения</source>
        <translation>The disk is read-only</translation>
    </message>
    <message>
        <source>На диске нет свободного места</source>
        <translation>There is no free space on the disk</translation>
    </message>
    <message>
        <source>Превышена дисковая квота</source>
        <translation>The disk quota is exceeded</translation>
    </message>
    <message>
        <source>На месте файла находится папка</source>
        <translation>There is a folder where the file should be</translation>
    </message>
    <message>
        <source>Папка файла не существует</source>
        <translation>The file&apos;s folder does not exist</translation>
    </message>
    <message>
        <source>Ошибка ввода-вывода при работе с диском</source>
        <translation>Input/output error on the disk</translation>
    </message>
    <message>
        <source>Слишком длинное имя файла</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <source>Открыто слишком много файлов</source>
        <translation>Too many files are open</translation>
    </message>
    <message>
        <source>Файл слишком велик</source>
        <translation>The file is too large</translation>
    </message>
    <message>
        <source>Символические ссылки на файл замкнуты в круг или их слишком много</source>
        <translation>The symbolic links to the file form a loop or there are too many of them</translation>
    </message>
    <message>
        <source>Недостаточно памяти</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>Файл занят другой программой</source>
        <translation>The file is in use by another program</translation>
    </message>
    <message>
        <source>Файл на сетевом диске стал недоступен</source>
        <translation>The file on the network drive has become unavailable</translation>
    </message>
    <message>
        <source>Причина неизвестна</source>
        <translation>The reason is unknown</translation>
    </message>
    <message>
        <source>Системная ошибка номер %1</source>
        <translation>System error number %1</translation>
    </message>
    <message>
        <source>Файлом сейчас пользуется другая копия программы. Результаты будут сохранены при следующем завершении этого упражнения</source>
        <translation>Another copy of the program is using the file right now. The results will be saved the next time this exercise is ended</translation>
    </message>
    <message>
        <source>На месте файла находится символическая ссылка, которую создал другой пользователь в общей папке. По такой ссылке файл не записывается: удалите её</source>
        <translation>In place of the file there is a symbolic link that another user made in a shared folder. The file is not written through such a link: delete it</translation>
    </message>
    <message>
        <source>Результаты упражнения не сохранены в файле
%1

%2.</source>
        <translation>The results of the exercise were not saved in the file
%1

%2.</translation>
    </message>
    <message>
        <source>Результаты упражнения записаны в файл
%1

Но система не подтвердила, что они дошли до диска: папку
%2
не удалось записать на диск.

%3.</source>
        <translation>The results of the exercise were written to the file
%1

But the system did not confirm that they reached the disk: the folder
%2
could not be written to the disk.

%3.</translation>
    </message>
    <message>
        <source>В файле результатов было записано что-то кроме чисел, и итоги после этого места прочитать не удалось. Прежнее содержимое файла сохранено в файле
%1</source>
        <translation>The results file held something other than numbers, and the totals after that point could not be read. The earlier contents of the file were kept in the file
%1</translation>
    </message>
    <message>
        <source>Ни результаты, ни дневник ответов не записываются в папку
%1

Эта папка принадлежит другому пользователю, или в неё могут записывать другие пользователи. Упражнение продолжается; результаты и ответы хранятся в памяти программы и будут записаны, когда папка станет вашей и закрытой для записи другим.</source>
        <translation>Neither the results nor the journal of answers are written to the folder
%1

This folder belongs to another user, or other users may write to it. The exercise goes on; the results and answers are kept in the program&apos;s memory and will be written once the folder is yours and closed to writing by others.</translation>
    </message>
    <message>
        <source>Файл дневника
%1
повреждён или не является дневником программы. Он переименован в
%2
и сохранён без изменений; начат новый дневник.</source>
        <translation>The journal file
%1
is damaged or is not the program&apos;s journal. It was renamed to
%2
and kept unchanged; a new journal was started.</translation>
    </message>
    <message>
        <source>Ответы не записываются в дневник
%1

%2.

Упражнение продолжается, результаты сохраняются в файле результатов как обычно.</source>
        <translation>The answers are not being written to the journal
%1

%2.

The exercise goes on, and the results are saved in the results file as usual.</translation>
    </message>
    <message>
        <source>Дневником всё это время пользовалась другая копия программы</source>
        <translation>Another copy of the program held the journal all along</translation>
    </message>
    <message>
        <source>Программа закрывается, а в дневник
%1
не записано ответов: %2.

%3.

Эти ответы потеряны. Файл результатов не затронут.</source>
        <translation>The program is closing, and %2 answer(s) could not be written to the journal
%1

%3.

These answers are lost. The results file is not affected.</translation>
    </message>
    <message>
        <source>%1 («%2»)</source>
        <translation>%1 (&quot;%2&quot;)</translation>
    </message>
    <message>
        <source>Дневник «%1» не прочитан: %2.</source>
        <translation>The journal &quot;%1&quot; was not read: %2.</translation>
    </message>
    <message>
        <source>нет права на запись в эту папку</source>
        <translation>no permission to write to this folder</translation>
    </message>
    <message>
        <source>ошибка записи (возможно, диск заполнен)</source>
        <translation>write error (the disk may be full)</translation>
    </message>
    <message>
        <source>готовый файл не удалось поставить на место</source>
        <translation>the finished file could not be put in place</translation>
    </message>
    <message>
        <source>Ответы не сохранены в файл «%1»: %2.</source>
        <translation>The answers were not saved to the file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>Другая копия программы сейчас переименовывает повреждённый дневник в папке
%1
Ответы будут записаны, как только она закончит</source>
        <translation>Another copy of the program is renaming a damaged journal in the folder
%1
The answers will be written as soon as it is done</translation>
    </message>
    <message>
        <source>Запись в дневник была прервана; он будет исправлен при следующем ответе</source>
        <translation>Writing to the journal was interrupted; it will be mended at the next answer</translation>
    </message>
    <message>
        <source>другая копия программы переименовывает повреждённый дневник в папке «%1»; откройте дневник чуть позже</source>
        <translation>another copy of the program is renaming a damaged journal in the folder &quot;%1&quot;; open the journal a little later</translation>
    </message>
    <message>
        <source>запись в него была прервана; он будет исправлен при следующем ответе в упражнении</source>
        <translation>writing to it was interrupted; it will be mended at the next answer in an exercise</translation>
    </message>
    <message>
        <source>Всё это время другая копия программы переименовывала повреждённый дневник в папке
%1</source>
        <translation>All this time another copy of the program was renaming a damaged journal in the folder
%1</translation>
    </message>
    <message>
        <source>под этим именем стоит символическая ссылка, а файл, к которому она ведёт, программа не заменяет; выберите другое имя</source>
        <translation>that name is a symbolic link, and the program does not replace the file it leads to; choose another name</translation>
    </message>
    <message>
        <source>под этим именем стоит не обычный файл; выберите другое имя</source>
        <translation>that name is not an ordinary file; choose another name</translation>
    </message>
</context>
<context>
    <name>TTestPanel</name>
    <message>
        <source>Ответов пока нет.</source>
        <translation>No answers yet.</translation>
    </message>
    <message>
        <source>Проверка</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Счёт будет показан в конце проверки.</source>
        <translation>The score is shown at the end of the test.</translation>
    </message>
    <message>
        <source>Дальше карта %1 из %2.</source>
        <translation>Next: card %1 of %2.</translation>
    </message>
    <message>
        <source>Проверка: %1</source>
        <translation>Test: %1</translation>
    </message>
    <message>
        <source>Итог проверки</source>
        <translation>Test result</translation>
    </message>
    <message>
        <source>Проверка окончена: %1 из %2</source>
        <translation>Test over: %1 of %2</translation>
    </message>
    <message>
        <source>Проверка: карта %1 из %2</source>
        <translation>Test: card %1 of %2</translation>
    </message>
    <message>
        <source>Итог проверки: верно %1 из %2 (%3).</source>
        <translation>Test result: %1 of %2 right (%3).</translation>
    </message>
    <message>
        <source>Вероятность наугад угадать %1 или больше из %2:</source>
        <translation>The chance of guessing %1 or more of %2:</translation>
    </message>
    <message>
        <source>Так бывает и при угадывании.</source>
        <translation>Guessing alone does this too.</translation>
    </message>
    <message>
        <source>Прервать проверку? Она будет записана в дневник как прерванная.</source>
        <translation>Break off the test? It will be recorded in the journal as broken off.</translation>
    </message>
    <message>
        <source>Компьютер не дал случайного числа для следующей карты, поэтому проверка не может продолжаться. Закончить проверку? Она будет записана в дневник как прерванная.</source>
        <translation>The computer gave no random number for the next card, so the test cannot go on. End the test? It will be recorded in the journal as broken off.</translation>
    </message>
    <message>
        <source>Закончить проверку</source>
        <translation>End the test</translation>
    </message>
    <message>
        <source>Попробовать ещё раз</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 5 % случаев, %4 или больше — реже чем в 1 %.</source>
        <translation>Guessing gives %1 of %2 on average; %3 or more: less than 5% of the time, %4 or more: less than 1%.</translation>
    </message>
    <message>
        <source>Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 5 % случаев.</source>
        <translation>Guessing gives %1 of %2 on average; %3 or more: less than 5% of the time.</translation>
    </message>
    <message>
        <source>Угадывание даёт в среднем %1 из %2.</source>
        <translation>Guessing gives %1 of %2 on average.</translation>
    </message>
    <message>
        <source>Вероятность наугад угадать %1 или меньше из %2:</source>
        <translation>The chance of guessing %1 or fewer of %2:</translation>
    </message>
    <message>
        <source>Меньше, чем обычно даёт угадывание: так мало наугад бывает реже чем в 2,5 % случаев.</source>
        <translation>Fewer than guessing usually gives: guessing gets so few less than 2.5% of the time.</translation>
    </message>
    <message>
        <source>Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 1 % случаев.</source>
        <translation>Guessing gives %1 of %2 on average; %3 or more: less than 1% of the time.</translation>
    </message>
    <message>
        <source>%1, карта %2 из %3</source>
        <translation>%1, card %2 of %3</translation>
    </message>
    <message>
        <source>Проверка прервана, результаты сохранены в «%1».</source>
        <translation>Test broken off; results saved in &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Проверка прервана и записана в дневник.</source>
        <translation>Test broken off and recorded in the journal.</translation>
    </message>
</context>
<context>
    <name>TVelarinApp</name>
    <message>
        <source>Неизвестная ошибка.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
</TS>
