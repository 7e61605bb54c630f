// The page's own words, in English and in Japanese: every text the page
// script shows is one of these. The tool's words (its messages and its
// listing, under each card's details) are the tool's and are not here.
// A text with parts to fill in is a function of them.
'use strict';

// "1 file", "2 files": English counts with the noun's plural.
const countOf = (n, one, many) => `${n.toLocaleString('en')} ${n === 1 ? one : many}`;

const TEXTS = {
  en: {
    files: (n) => countOf(n, 'file', 'files'),
    problems: (n) => (n === 0 ? 'no problem' : countOf(n, 'problem', 'problems')),
    summary: (images, problems, failed) =>
      `${countOf(images, 'image', 'images')} read` +
      (problems > 0 ? `, ${countOf(problems, 'with problems', 'with problems')}` : '') +
      (failed > 0 ? `, ${failed} failed` : '') +
      '.',
    waiting: 'Waiting for the images before it…',
    reading: 'Reading the file…',
    readingOf: (read, total) => `Reading the file: ${megabytes(read)} of ${megabytes(total)}`,
    openingZip: 'Opening the zip…',
    running: 'The tool is reading the disk…',
    statusWorking: (name, done, total) => `Reading ${name} (${done + 1} of ${total})…`,

    // What the file is.
    verdictSet: (letter) => `DISK ${letter}`,
    verdictSetOf: (letter, k, n) => `DISK ${letter} (disk ${k} of ${n})`,
    verdictNotSet: 'no disk of the set',
    verdictNotD88: 'not a D88 image',
    verdictError: 'could not be read',
    verdictZip: (n) => `ZIP archive, ${countOf(n, 'disk image', 'disk images')}`,
    headlineSet: (letter) => `This is DISK ${letter} of the set.`,
    headlineSetOf: (letter, k, n) => `This file holds ${n} disks; disk ${k} is DISK ${letter} of the set.`,
    headlineNotSet: (n) =>
      n === 1
        ? 'This is a D88 disk image, but its disk is not one of the set (DISK A, B or C).'
        : `This is a D88 disk image, but none of its ${n} disks is one of the set (DISK A, B or C).`,
    headlineNoDisk: 'This is a D88 file that holds no disk.',
    headlineNotD88: (reason) => `This is not a D88 disk image: ${reason}.`,
    headlineError: (message) => `The tool could not read this file: ${message}`,
    headlineNoDocument: (reason) => `The page could not read what the tool said of this file (${reason}).`,
    fileSize: (bytes) => `The file is ${countOf(bytes, 'byte', 'bytes')} long.`,
    disk: (d) =>
      `Disk ${d.number}: named “${d.name}”, ${d.media}, ${countOf(d.tracks, 'track', 'tracks')}` +
      (d.write_protect === 'protected' ? ', write-protected' : '') +
      (d.label ? `; its label reads “${d.label.text.trim()}”` : '; no label could be read') +
      '.',
    moreDisks: (n) => `…and ${countOf(n, 'more disk', 'more disks')}.`,

    // What was cut.
    cutAll: (n) => `All ${countOf(n, 'file', 'files')} of its catalogue were cut, each one whole.`,
    cutIncomplete: (written, total) =>
      `The cut is incomplete: ${written.toLocaleString('en')} of ${countOf(total, 'file', 'files')} were written, and not all of them whole. Each file with a problem is marked below.`,
    cutFailed: (status) =>
      `The cut failed (the tool ended with exit status ${status}). What the tool wrote is under “Details”.`,
    cutNothingA:
      'Nothing was cut: DISK A holds no catalogue of files to cut. Only DISK B and DISK C have one.',
    cutNothingNotSet: 'Nothing was cut: the tool cuts files only from DISK B and DISK C of the set.',
    cutNothingNotD88: 'Nothing was cut: nothing in the file was read as a disk.',
    cutNothingError: 'Nothing was cut.',
    download: (zip) => `Download ${zip}`,
    downloadFiles: (n) => `${countOf(n, 'file', 'files')}, in one zip`,

    // Problems and the catalogue.
    problemsTitle: 'What is wrong',
    noteProblem: (disk, text) => `Disk ${disk}: ${text}`,
    moreHeaders: 'The file holds more disk headers than the tool reads (64): the rest were not looked at.',
    rowComplete: 'complete',
    rowShort: (read, length) =>
      `short: only ${read.toLocaleString('en')} of ${length.toLocaleString('en')} bytes were on the disk; the rest is filled with zeros`,
    rowMissing: 'missing: not created, its first sector is not on the disk',
    rowNotWritten: 'not written',
    rowMarked: (n, reason) =>
      `${countOf(n, 'sector', 'sectors')} the image marks as not read cleanly when the disk was copied${reason ? ` (${reason})` : ''}`,
    problemRow: (name, words) => `${name}: ${words}`,
    tableCaption: 'The files of the disk (a name downloads its file)',
    columnFile: 'File',
    columnLength: 'Length',
    columnState: 'State',
    columnCrc: 'CRC-32',

    // Details.
    details: 'Details: what the tool wrote',
    runHeading: (status) => ` (exit status ${status})`,
    runLabel: (command) => `What ${command} wrote`,

    // Zips and failures of the page.
    zipHeadline: (n) =>
      n === 0
        ? 'A ZIP archive with no disk image in it (no name ending in .d88, .d77, .88d or .d8u).'
        : `A ZIP archive with ${countOf(n, 'disk image', 'disk images')} in it, each below.`,
    zipFailed: (reason) => `This zip could not be read: ${reason}`,
    pageFailed: (reason) => `The page could not run the tool on this file: ${reason}`,
    // Why a job failed (the worker's faults and the page's own).
    reasons: {
      tooLarge: (size, largest) =>
        `it is ${size.toLocaleString('en')} bytes, more than the ${largest.toLocaleString('en')} bytes (2 GiB) this page can read: use the d88cut command for it`,
      workerStopped: (why) => `the page's worker stopped (${why || 'an error in the worker'})`,
      workerUnreadable: () => "the page's worker sent an answer the page could not read",
      workerUnreachable: (why) => `the page could not hand the file to its worker (${why})`,
      zipNoDirectory: () => 'no ZIP central directory at its end (not a zip, or cut short)',
      zip64: () => 'a ZIP64 archive, which this page cannot read',
      zipDirectoryDamaged: () => 'its central directory is damaged',
      member: (path, why) => `${path} could not be read from the zip: ${why}`,
      memberEncrypted: () => 'it is encrypted',
      member64: () => 'a ZIP64 member, which this page cannot read',
      memberNoLocalHeader: () => 'its local header is missing',
      memberCutShort: () => 'the zip is cut short inside it',
      memberMethod: (method) => `compression method ${method}, which this page cannot read`,
      memberSize: (got, said) => `${got} bytes where the zip says ${said}`,
      memberCrc: () => 'its CRC-32 does not match: the zip is damaged',
      other: (message) => message,
    },
    done: (ms) => `done in ${ms} ms`,
  },
  ja: {
    files: (n) => `${n}ファイル`,
    problems: (n) => (n === 0 ? '問題なし' : `問題${n}件`),
    summary: (images, problems, failed) =>
      `${images}個のイメージを読みました` +
      (problems > 0 ? `(問題のあるもの${problems}個` + (failed > 0 ? `, 失敗${failed}個)` : ')') : failed > 0 ? `(失敗${failed}個)` : '') +
      '.',
    waiting: '前のイメージを待っています…',
    reading: 'ファイルを読んでいます…',
    readingOf: (read, total) => `ファイルを読んでいます: ${megabytes(read)} / ${megabytes(total)}`,
    openingZip: 'zipを開いています…',
    running: 'ディスクを調べています…',
    statusWorking: (name, done, total) => `${name}を読んでいます(${total}個中${done + 1}個目)…`,

    verdictSet: (letter) => `DISK ${letter}`,
    verdictSetOf: (letter, k, n) => `DISK ${letter}(${n}枚中${k}枚目)`,
    verdictNotSet: 'セットのディスクではない',
    verdictNotD88: 'D88イメージではない',
    verdictError: '読めなかった',
    verdictZip: (n) => `ZIPアーカイブ(ディスクイメージ${n}個)`,
    headlineSet: (letter) => `セットのDISK ${letter}です.`,
    headlineSetOf: (letter, k, n) => `このファイルには${n}枚のディスクがあり, ${k}枚目がセットのDISK ${letter}です.`,
    headlineNotSet: (n) =>
      n === 1
        ? 'D88ディスクイメージですが, そのディスクはセット(DISK A, B, C)のものではありません.'
        : `D88ディスクイメージですが, ${n}枚のディスクのどれもセット(DISK A, B, C)のものではありません.`,
    headlineNoDisk: 'ディスクを1枚も含まないD88ファイルです.',
    headlineNotD88: (reason) => `D88ディスクイメージではありません: ${reason}.`,
    headlineError: (message) => `このファイルを読めませんでした: ${message}`,
    headlineNoDocument: (reason) => `このファイルについてのツールの出力を読めませんでした(${reason}).`,
    fileSize: (bytes) => `ファイルの大きさは${bytes.toLocaleString('ja')}バイトです.`,
    disk: (d) =>
      `ディスク${d.number}: 名前「${d.name}」, ${d.media}, ${d.tracks}トラック` +
      (d.write_protect === 'protected' ? ', 書き込み禁止' : '') +
      (d.label ? `, ラベル「${d.label.text.trim()}」` : ', ラベルは読めませんでした') +
      '.',
    moreDisks: (n) => `…ほか${n}枚.`,

    cutAll: (n) => `カタログの${n}ファイルをすべて, 欠けなく取り出しました.`,
    cutIncomplete: (written, total) =>
      `取り出しは不完全です: ${total}ファイル中${written}ファイルを書き込みましたが, すべてが完全ではありません. 問題のあるファイルには下で印を付けています.`,
    cutFailed: (status) => `取り出しに失敗しました(終了ステータス${status}). ツールの出力は「詳細」にあります.`,
    cutNothingA: '何も取り出していません: DISK Aには取り出すファイルのカタログがありません. カタログがあるのはDISK BとDISK Cだけです.',
    cutNothingNotSet: '何も取り出していません: ファイルを取り出すのはセットのDISK BとDISK Cからだけです.',
    cutNothingNotD88: '何も取り出していません: ファイルの中にディスクとして読めるものがありませんでした.',
    cutNothingError: '何も取り出していません.',
    download: (zip) => `${zip}をダウンロード`,
    downloadFiles: (n) => `${n}ファイルを1つのzipで`,

    problemsTitle: '問題点',
    noteProblem: (disk, text) => `ディスク${disk}: ${text}`,
    moreHeaders: 'ファイルにはツールが読む数(64)より多くのディスクヘッダがあります: 残りは調べていません.',
    rowComplete: '完全',
    rowShort: (read, length) => `不足: ディスクにあったのは${length}バイト中${read}バイトだけです. 残りは0で埋めました`,
    rowMissing: '欠落: 最初のセクタがディスクにないため作成しませんでした',
    rowNotWritten: '書き込まれていません',
    rowMarked: (n, reason) => `ディスクの吸い出し時に正しく読めなかったと記録されたセクタが${n}個あります${reason ? `(${reason})` : ''}`,
    problemRow: (name, words) => `${name}: ${words}`,
    tableCaption: 'ディスクのファイル(名前をクリックするとダウンロードします)',
    columnFile: 'ファイル',
    columnLength: '長さ',
    columnState: '状態',
    columnCrc: 'CRC-32',

    details: '詳細: ツールの出力',
    runHeading: (status) => ` (終了ステータス${status})`,
    runLabel: (command) => `${command}の出力`,

    zipHeadline: (n) =>
      n === 0
        ? 'ディスクイメージを含まないZIPアーカイブです(名前が.d88, .d77, .88d, .d8uで終わるものがありません).'
        : `ディスクイメージを${n}個含むZIPアーカイブです. それぞれ下に示します.`,
    zipFailed: (reason) => `このzipを読めませんでした: ${reason}`,
    pageFailed: (reason) => `このファイルにツールを実行できませんでした: ${reason}`,
    reasons: {
      tooLarge: (size, largest) =>
        `${size.toLocaleString('ja')}バイトあり, このページが読める${largest.toLocaleString('ja')}バイト(2 GiB)を超えています: d88cutコマンドを使ってください`,
      workerStopped: (why) => `ページのワーカーが止まりました(${why || 'ワーカー内のエラー'})`,
      workerUnreadable: () => 'ページのワーカーの応答を読めませんでした',
      workerUnreachable: (why) => `ファイルをワーカーに渡せませんでした(${why})`,
      zipNoDirectory: () => '末尾にZIPの中央ディレクトリがありません(zipでないか, 途中で切れています)',
      zip64: () => 'このページでは読めないZIP64アーカイブです',
      zipDirectoryDamaged: () => '中央ディレクトリが壊れています',
      member: (path, why) => `${path}をzipから読み出せませんでした: ${why}`,
      memberEncrypted: () => '暗号化されています',
      member64: () => 'このページでは読めないZIP64のメンバです',
      memberNoLocalHeader: () => 'ローカルヘッダがありません',
      memberCutShort: () => 'zipがその途中で切れています',
      memberMethod: (method) => `このページでは読めない圧縮方式${method}です`,
      memberSize: (got, said) => `zipでは${said}バイトのはずが${got}バイトでした`,
      memberCrc: () => 'CRC-32が一致しません: zipが壊れています',
      other: (message) => message,
    },
    done: (ms) => `${ms}ミリ秒で完了`,
  },
};

// A byte count in megabytes, one decimal.
function megabytes(bytes) {
  return `${(bytes / 1e6).toFixed(1)} MB`;
}

// The page's language for the browser's: Japanese for ja, ja-JP ...,
// English for any other.
function pageLanguage(browserLanguage) {
  return /^ja\b/i.test(browserLanguage ?? '') ? 'ja' : 'en';
}
