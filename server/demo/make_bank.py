#!/usr/bin/env python3
"""Builds the demo bank: bank.json (the import format) and media/ (sign pictures drawn here as
SVG and rendered to PNG with rsvg-convert, recordings spoken by espeak-ng and encoded by lame).
Run it from anywhere: python3 server/demo/make_bank.py [--no-media]."""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from questions import (K1_TF, K1_SC, K4_TF, K4_SC, K4_MC, K4_TF_MORE, K4_SC_MORE, K4_MC_MORE,  # noqa: E402
                       UYGHUR, VOICED, SANLI_TF, SANLI_SC)

MEDIA = os.path.join(HERE, "media")


def mark(ok):
    return "√" if ok else "×"


def tf_explain(kw, reason, ok):
    return f"题中有“{kw}”。{reason}，{mark(ok)}。"


def sc_explain(kw, reason, right):
    return f"题中有“{kw}”。{reason}，选{right}。"


def svg_triangle(symbol):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="200" height="180" viewBox="0 0 200 180">
<polygon points="100,8 192,170 8,170" fill="#000"/><polygon points="100,24 178,162 22,162" fill="#f7c600"/>
<text x="100" y="140" font-size="76" font-weight="bold" text-anchor="middle" font-family="Noto Sans CJK SC" fill="#000">{symbol}</text></svg>'''


def svg_ring(inner, bar=False):
    content = ('<line x1="45" y1="45" x2="155" y2="155" stroke="#d40000" stroke-width="18"/>' if bar else '')
    text = f'<text x="100" y="124" font-size="{70 if len(inner) <= 2 else 50}" font-weight="bold" text-anchor="middle" font-family="Noto Sans CJK SC" fill="#000">{inner}</text>' if inner else ''
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
<circle cx="100" cy="100" r="96" fill="#d40000"/><circle cx="100" cy="100" r="76" fill="#fff"/>{text}{content}</svg>'''


def svg_noentry():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
<circle cx="100" cy="100" r="96" fill="#d40000"/><rect x="35" y="85" width="130" height="30" fill="#fff"/></svg>'''


def svg_stop():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
<polygon points="59,4 141,4 196,59 196,141 141,196 59,196 4,141 4,59" fill="#d40000" stroke="#fff" stroke-width="6"/>
<text x="100" y="128" font-size="80" font-weight="bold" text-anchor="middle" font-family="Noto Sans CJK SC" fill="#fff">停</text></svg>'''


def svg_arrow(rotate):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
<circle cx="100" cy="100" r="96" fill="#1456b8"/>
<g transform="rotate({rotate} 100 100)"><rect x="88" y="70" width="24" height="90" fill="#fff"/>
<polygon points="100,30 140,80 60,80" fill="#fff"/></g></svg>'''


def svg_panel(fill, text, fg="#fff", w=320, h=160):
    size = 56 if len(text) <= 4 else 40
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
<rect x="4" y="4" width="{w-8}" height="{h-8}" rx="14" fill="{fill}" stroke="{fg}" stroke-width="6"/>
<text x="{w/2}" y="{h/2+size/3}" font-size="{size}" font-weight="bold" text-anchor="middle" font-family="Noto Sans CJK SC" fill="{fg}">{text}</text></svg>'''


def svg_fuel():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="240" height="160" viewBox="0 0 240 160">
<rect width="240" height="160" rx="16" fill="#1b1b1b"/>
<rect x="80" y="40" width="56" height="84" rx="6" fill="#f39c12"/><rect x="90" y="52" width="36" height="24" fill="#1b1b1b"/>
<path d="M136 60 h18 v46 a8 8 0 0 0 16 0 v-52 l-12 -14" stroke="#f39c12" stroke-width="8" fill="none"/>
<rect x="70" y="124" width="76" height="10" fill="#f39c12"/></svg>'''


SIGN_TYPES = [
    {"id": 1, "name": "警告标志"}, {"id": 2, "name": "禁令标志"}, {"id": 3, "name": "指示标志"},
    {"id": 4, "name": "指路标志"}, {"id": 5, "name": "道路施工安全标志"}, {"id": 6, "name": "辅助标志"},
]

# (id, type, code, name, file, svg, description)
SIGNS = [
    (1, 1, "W-01", "注意危险", "danger", svg_triangle("!"), "提醒前方路段有危险，谨慎驾驶。"),
    (2, 1, "W-02", "注意行人", "pedestrian", svg_triangle("人"), "前方行人较多，注意减速避让。"),
    (3, 1, "W-03", "注意儿童", "children", svg_triangle("儿"), "前方有学校、幼儿园等儿童出没的地方。"),
    (4, 1, "W-04", "急弯路", "curve", svg_triangle("弯"), "前方道路有急弯，减速慢行。"),
    (5, 1, "W-05", "陡坡", "slope", svg_triangle("坡"), "前方有陡坡，控制车速。"),
    (6, 2, "P-01", "停车让行", "stop", svg_stop(), "车辆必须在停止线前停车观察，确认安全后通行。"),
    (7, 2, "P-02", "禁止驶入", "noentry", svg_noentry(), "禁止一切车辆驶入。"),
    (8, 2, "P-03", "限制速度60", "limit60", svg_ring("60"), "限制机动车行驶速度不超过每小时60公里。"),
    (9, 2, "P-04", "限制速度40", "limit40", svg_ring("40"), "限制机动车行驶速度不超过每小时40公里。"),
    (10, 2, "P-05", "禁止鸣喇叭", "nohorn", svg_ring("鸣", bar=True), "禁止车辆鸣喇叭。"),
    (11, 3, "I-01", "直行", "straight", svg_arrow(0), "只准一切车辆直行。"),
    (12, 3, "I-02", "向左转弯", "left", svg_arrow(-90), "只准一切车辆向左转弯。"),
    (13, 3, "I-03", "向右转弯", "right", svg_arrow(90), "只准一切车辆向右转弯。"),
    (14, 3, "I-04", "停车场", "parking", svg_panel("#1456b8", "P", w=200, h=200), "此处为停车场。"),
    (15, 4, "G-01", "高速公路入口", "expressway", svg_panel("#0a7d3b", "高速入口"), "高速公路入口预告。"),
    (16, 4, "G-02", "前方出口", "exit", svg_panel("#0a7d3b", "出口 2km"), "前方2公里为出口。"),
    (17, 4, "G-03", "市区道路指引", "city", svg_panel("#1456b8", "市中心"), "一般道路指路标志为蓝底白字。"),
    (18, 4, "G-04", "旅游景区", "scenic", svg_panel("#7b4a1e", "景区"), "旅游区标志为棕色。"),
    (19, 5, "C-01", "前方施工", "works", svg_panel("#f39c12", "前方施工", fg="#000"), "前方道路施工，减速慢行。"),
    (20, 5, "C-02", "道路封闭", "closed", svg_panel("#f39c12", "道路封闭", fg="#000"), "前方道路封闭，请绕行。"),
    (21, 5, "C-03", "左道封闭", "leftclosed", svg_panel("#f39c12", "左道封闭", fg="#000"), "左侧车道封闭，请靠右行驶。"),
    (22, 6, "A-01", "时间范围", "time", svg_panel("#ffffff", "7:00-19:00", fg="#000"), "表示标志在这段时间内有效。"),
    (23, 6, "A-02", "向前200米", "ahead", svg_panel("#ffffff", "向前200m", fg="#000"), "表示标志作用的距离。"),
    (24, 6, "A-03", "学校", "school", svg_panel("#ffffff", "学校", fg="#000"), "表示附近有学校。"),
]


def render(svg, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["rsvg-convert", "-o", path], input=svg.encode("utf-8"), check=True)


def speak(text, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wav = path + ".wav"
    subprocess.run(["espeak-ng", "-v", "cmn", "-s", "150", "-w", wav, text], check=True)
    subprocess.run(["lame", "--quiet", "-b", "32", "-m", "m", wav, path], check=True)
    os.remove(wav)


def main():
    with_media = "--no-media" not in sys.argv
    questions, nid = [], 1

    def add(kemu, qtype, leimu, text, right, explain, opts=None, image="", **extra):
        nonlocal nid
        q = {"id": nid, "kemu": kemu, "type": qtype, "leimu": leimu, "question": text, "right": right,
             "explain": explain, "jingxuan": nid % 3 == 1, "hard": "1"}
        if opts:
            for key, value in zip("abcd", opts):
                q[key] = value
        if image:
            q["image"] = image
        q.update(extra)
        questions.append(q)
        nid += 1
        return q

    for i, (leimu, text, ok, kw, reason) in enumerate(K1_TF):
        q = add(1, 2, leimu, text, "A" if ok else "B", tf_explain(kw, reason, ok))
        if i in UYGHUR:
            ug_q, ug_e = UYGHUR[i]
            q["ug"] = {"question": ug_q, "explain": ug_e}
        if i in VOICED:
            q["question_voice"] = f"/uploads/voice/q{q['id']}.mp3"
            if with_media:
                speak(text, os.path.join(MEDIA, "voice", f"q{q['id']}.mp3"))
    for row in K1_SC:
        leimu, text, opts, right, kw, reason = row[:6]
        add(1, 1, leimu, text, right, sc_explain(kw, reason, right), opts, row[6] if len(row) > 6 else "")
    # Subject 4 for every vehicle type: at least 40 true/false, 40 single and 20 multiple choice, a full
    # truck or bus paper. The second batch comes after the first, so the first keeps its ids.
    nid = 501
    for tf, sc, mc in ((K4_TF, K4_SC, K4_MC), (K4_TF_MORE, K4_SC_MORE, K4_MC_MORE)):
        for leimu, text, ok, kw, reason in tf:
            add(4, 2, leimu, text, "A" if ok else "B", tf_explain(kw, reason, ok))
        for leimu, text, opts, right, kw, reason in sc:
            add(4, 1, leimu, text, right, sc_explain(kw, reason, right), opts)
        for leimu, text, opts, right, kw, reason in mc:
            add(4, 3, leimu, text, right, sc_explain(kw, reason, right.replace("|", "")), opts)

    # Full-score study bank: the rules a driver who reached 12 points studies again. Enough of every
    # type for its largest mock exam (40 true/false, 60 single choice; 20 multiple choice for a truck
    # or bus); the first 48 records keep their ids.
    manfen, mid = [], 2001

    def manfen_batch(tf_rows, sc_rows, mc_rows):
        nonlocal mid
        for leimu, text, ok, kw, reason in tf_rows:
            manfen.append({"id": mid, "question_type": 1, "question": text, "answer_options": ["正确", "错误"],
                           "answer_correct": "A" if ok else "B", "keywords": kw,
                           "skill_text": tf_explain(kw, reason, ok), "explain_text": reason})
            mid += 1
        for leimu, text, opts, right, kw, reason, *img in sc_rows:
            q = {"id": mid, "question_type": 2, "question": text, "answer_options": opts, "answer_correct": right,
                 "keywords": kw, "skill_text": sc_explain(kw, reason, right), "explain_text": reason}
            if img and img[0]:
                q["image"] = img[0]
            manfen.append(q)
            mid += 1
        for leimu, text, opts, right, kw, reason in mc_rows:
            manfen.append({"id": mid, "question_type": 3, "question": text, "answer_options": opts,
                           "answer_correct": right, "keywords": kw,
                           "skill_text": sc_explain(kw, reason, right.replace("|", "")), "explain_text": reason})
            mid += 1

    manfen_batch(K1_TF[:20], K1_SC[:20], K4_MC[:8])
    manfen_batch(K1_TF[20:40], K1_SC[20:60], K4_MC[8:] + K4_MC_MORE)
    manfen[0]["question_voice"] = "/uploads/voice/q1.mp3"

    # Cancellation-recovery bank: answers are option numbers "1" to "4".
    zhuxiao, zid = [], 3001
    for leimu, text, ok, kw, reason in K1_TF[20:] + K4_TF[:5]:
        zhuxiao.append({"id": zid, "question_type": 1, "question": text, "answer_options": ["正确", "错误"],
                        "answer_correct": "1" if ok else "2", "keywords": kw, "skill_text": tf_explain(kw, reason, ok)})
        zid += 1
    for leimu, text, opts, right, kw, reason, *img in K1_SC[20:] + [r + ("",) for r in K4_SC[:5]]:
        q = {"id": zid, "question_type": 2, "question": text, "answer_options": opts,
             "answer_correct": str("ABCD".index(right) + 1), "keywords": kw,
             "skill_text": sc_explain(kw, reason, right)}
        if img and img[0]:
            q["image"] = img[0]
        zhuxiao.append(q)
        zid += 1

    sanli, sid = [], 4001
    for text, right, explain in SANLI_TF:
        sanli.append({"id": sid, "test_type": 1, "question_type": 1, "title": text, "answer_options": ["正确", "错误"],
                      "answer_correct": right, "explain": explain, "difficulty": 1 + sid % 3})
        sid += 1
    for text, opts, right, explain in SANLI_SC:
        sanli.append({"id": sid, "test_type": 1, "question_type": 2, "title": text, "answer_options": opts,
                      "answer_correct": right, "explain": explain, "difficulty": 1 + sid % 3})
        sid += 1

    signs = []
    for sid_, type_, code, name, file, svg, desc in SIGNS:
        signs.append({"id": sid_, "code": code, "name": name, "icon_type": type_, "image": f"/uploads/signs/{file}.png",
                      "description": desc, "category_id": type_, "remark": None})
        if with_media:
            render(svg, os.path.join(MEDIA, "signs", f"{file}.png"))
    if with_media:
        render(svg_fuel(), os.path.join(MEDIA, "pics", "fuel.png"))

    bank = {
        "format": "drovana-bank 1",
        "settings": {"register_enabled": 1},
        "questions": questions,
        "manfenxuexi": {"questions": manfen},
        "zhuxiaohuifu": {"questions": zhuxiao},
        "sanli": {"questions": sanli},
        "sign_types": SIGN_TYPES,
        "signs": signs,
    }
    with open(os.path.join(HERE, "bank.json"), "w", encoding="utf-8") as f:
        json.dump(bank, f, ensure_ascii=False, indent=1)
        f.write("\n")
    counts = {}
    for q in questions:
        counts[(q["kemu"], q["type"])] = counts.get((q["kemu"], q["type"]), 0) + 1
    print("questions per (kemu, type):", dict(sorted(counts.items())))
    def by_type(bank):
        out = {}
        for q in bank:
            out[q["question_type"]] = out.get(q["question_type"], 0) + 1
        return dict(sorted(out.items()))
    print("full-score", len(manfen), by_type(manfen), "cancellation-recovery", len(zhuxiao), by_type(zhuxiao),
          "three-ability", len(sanli), by_type(sanli), "signs", len(signs))


if __name__ == "__main__":
    main()
