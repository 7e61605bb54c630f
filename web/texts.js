// The page's own words, in English and in Japanese: every text the page
// script shows is one of these. The tool's words (its messages and its
// listing, under each card's details) are the tool's and are not here.
// A text with parts to fill in is a function of them.
'use strict';

// "1 file", "2 files": English counts with the noun's plural.
const countOf = (n, one, many) => `${n.toLocaleString('en')} ${n === 1 ? one : many}`;

// The file systems' names, as their users know them.
const FILE_SYSTEMS = { n88: 'N88-BASIC', hubasic: 'Hu-BASIC', fbasic: 'F-BASIC', fat12: 'FAT12' };

// What each fault of a file means, in words (the tool names it by its
// keyword, which the page gives beside them).
const EN_FAULTS = {
  'chain-free': 'its cluster chain runs into a free cluster, so the file may be cut short',
  'chain-reserved': 'its cluster chain runs into a reserved cluster, so the file may be cut short',
  'chain-bad-code': 'its cluster chain holds a code that names no cluster, so the file may be cut short',
  'chain-bad-cluster': 'its cluster chain runs into a cluster marked bad, so the file may be cut short',
  'chain-loop': 'its cluster chain loops back on itself; each cluster was taken once',
  'chain-out-of-range': 'its cluster chain points past the clusters of the disk',
  'cross-linked': 'it shares clusters with another file or with the system area, so one of them is damaged',
  'size-exceeds-chain': 'its size says more than its cluster chain holds: what the chain holds was written',
  'chain-longer-than-size': 'its cluster chain is longer than its size needs; its bytes are whole',
  'bad-attribute': 'undefined attribute bits are set; its bytes are whole',
  'dir-loop': 'a folder already read, or in the system area: not entered',
  'dir-too-deep': 'a folder deeper than 8 levels: not entered',
  'missing-sector': 'a sector of it is not in the image: zeros stand for it',
  'short-sector': 'a sector of it is cut short in the image: zeros fill the rest',
  budget: 'past what the tool reads of one image: not written',
  'read-error': 'it could not be read from the image',
};
const JA_FAULTS = {
  'chain-free': 'クラスタのチェーンが空きクラスタに行き当たっています. ファイルが途中で切れているかもしれません',
  'chain-reserved': 'クラスタのチェーンが予約クラスタに行き当たっています. ファイルが途中で切れているかもしれません',
  'chain-bad-code': 'クラスタのチェーンにクラスタを指さないコードがあります. ファイルが途中で切れているかもしれません',
  'chain-bad-cluster': 'クラスタのチェーンが不良クラスタに行き当たっています. ファイルが途中で切れているかもしれません',
  'chain-loop': 'クラスタのチェーンが輪になっています. 各クラスタは1回だけ使いました',
  'chain-out-of-range': 'クラスタのチェーンがディスクの範囲外を指しています',
  'cross-linked': 'ほかのファイルかシステム領域とクラスタを共有しています. どちらかが壊れています',
  'size-exceeds-chain': '大きさがクラスタのチェーンより大きくなっています: チェーンにある分を書き出しました',
  'chain-longer-than-size': 'クラスタのチェーンが大きさより長くなっています. 中身は欠けていません',
  'bad-attribute': '未定義の属性ビットが立っています. 中身は欠けていません',
  'dir-loop': '読んだことのあるフォルダか, システム領域にあるフォルダです: 中には入っていません',
  'dir-too-deep': '8階層より深いフォルダです: 中には入っていません',
  'missing-sector': 'イメージにないセクタがあります: その分は0です',
  'short-sector': 'イメージの中で短くなっているセクタがあります: 残りは0です',
  budget: 'ツールが1つのイメージから読む量を超えました: 書き出していません',
  'read-error': 'イメージから読めませんでした',
};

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

    // The files of a disk's file system.
    fault: (name) => `${EN_FAULTS[name] ?? 'a fault'} (${name})`,
    rowDirectory: 'a folder: listed, its files below it',
    rowExtracted: 'extracted',
    noFileSystem: (n) => `No file system was recognised on disk ${n}.`,
    onDisk: (n) => `Disk ${n}: `,
    fileSystemFact: (d, several) =>
      `${several ? `Disk ${d.number} holds` : 'The disk holds'} a ${FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem} file system (${d.variant})` +
      (d.label ? `, labelled “${d.label}”` : '') +
      `: ${countOf(d.count, 'file', 'files')}` +
      (d.deletedCount > 0 ? `, ${d.deletedCount.toLocaleString('en')} deleted` : '') +
      '.',
    problemFileSystemNote: (where, note) => `${where}the file system: ${note}`,
    problemFile: (where, path, words) => `${where}${path}: ${words}`,
    filesAll: (n) =>
      n === 1 ? 'The one file of its file system was extracted, sound.' : `All ${countOf(n, 'file', 'files')} of its file system were extracted, each one sound.`,
    filesIncomplete: (written, total) =>
      `${written.toLocaleString('en')} of ${countOf(total, 'file', 'files')} were extracted, not all of them sound. Each file with a problem is marked below.`,
    filesFailed: (status, written, total) =>
      `The extraction failed (the tool ended with exit status ${status}); ${written.toLocaleString('en')} of ${countOf(total, 'file', 'files')} were written. What the tool wrote is under “Details”.`,
    verdictFiles: (systems, disks) =>
      systems.map((d) => FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem).join(', ') + (disks > 1 ? ` (${countOf(disks, 'disk', 'disks')})` : ''),
    headlineFiles: (systems, disks) =>
      disks === 1
        ? `This is a ${FILE_SYSTEMS[systems[0].fileSystem] ?? systems[0].fileSystem} disk (${systems[0].variant}), not one of the set.`
        : `This file holds ${disks} disks, none of them one of the set; ` +
          systems.map((d) => `disk ${d.number} is ${FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem} (${d.variant})`).join(', ') +
          '.',
    filesCaption: (d, several) =>
      `${several ? `The files of disk ${d.number}` : 'The files of the disk'}: ${FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem} (${d.variant}), ${countOf(d.count, 'file', 'files')} (a path downloads its file)`,
    deletedLine: (paths) => `Deleted, not extracted: ${paths.join(', ')}`,
    downloadExtracted: (n) => `${countOf(n, 'file', 'files')}, in one zip with their folders, as d88cut --extract makes them`,
    columnPath: 'Path',
    columnType: 'Type',
    columnAttributes: 'Attributes',
    columnSize: 'Size',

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

    fault: (name) => `${JA_FAULTS[name] ?? '異常'}(${name})`,
    rowDirectory: 'フォルダ: その中のファイルは下に',
    rowExtracted: '書き出しました',
    noFileSystem: (n) => `ディスク${n}にはファイルシステムが見つかりませんでした.`,
    onDisk: (n) => `ディスク${n}: `,
    fileSystemFact: (d, several) =>
      `${several ? `ディスク${d.number}` : 'ディスク'}は${FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem}のファイルシステム(${d.variant})です` +
      (d.label ? `, ラベル「${d.label}」` : '') +
      `: ${d.count}ファイル` +
      (d.deletedCount > 0 ? `, 削除済み${d.deletedCount}個` : '') +
      '.',
    problemFileSystemNote: (where, note) => `${where}ファイルシステム: ${note}`,
    problemFile: (where, path, words) => `${where}${path}: ${words}`,
    filesAll: (n) => `ファイルシステムの${n}ファイルをすべて, 異常なく書き出しました.`,
    filesIncomplete: (written, total) =>
      `${total}ファイル中${written}ファイルを書き出しましたが, すべてが正常ではありません. 問題のあるファイルには下で印を付けています.`,
    filesFailed: (status, written, total) =>
      `ファイルの書き出しに失敗しました(終了ステータス${status}). ${total}ファイル中${written}ファイルを書き出しました. ツールの出力は「詳細」にあります.`,
    verdictFiles: (systems, disks) =>
      systems.map((d) => FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem).join(', ') + (disks > 1 ? `(${disks}枚)` : ''),
    headlineFiles: (systems, disks) =>
      disks === 1
        ? `${FILE_SYSTEMS[systems[0].fileSystem] ?? systems[0].fileSystem}のディスク(${systems[0].variant})です. セットのディスクではありません.`
        : `このファイルには${disks}枚のディスクがあり, どれもセットのものではありません. ` +
          systems.map((d) => `ディスク${d.number}は${FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem}(${d.variant})`).join(', ') +
          'です.',
    filesCaption: (d, several) =>
      `${several ? `ディスク${d.number}のファイル` : 'ディスクのファイル'}: ${FILE_SYSTEMS[d.fileSystem] ?? d.fileSystem}(${d.variant}), ${d.count}ファイル(パスをクリックするとダウンロードします)`,
    deletedLine: (paths) => `削除済み(書き出していません): ${paths.join(', ')}`,
    downloadExtracted: (n) => `${n}ファイルをフォルダごと1つのzipで(d88cut --extractと同じ構成)`,
    columnPath: 'パス',
    columnType: '種類',
    columnAttributes: '属性',
    columnSize: '大きさ',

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
