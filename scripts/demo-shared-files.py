"""Puts a few shared files into the demo: their bytes on the file server and
their records in the demo database, finished and ready to download.

    /usr/bin/python3 scripts/demo-shared-files.py <demo.db> <ftp root>
"""
import hashlib
import os
import sqlite3
import sys

db_path, root = sys.argv[1], sys.argv[2]

# owner, file name, password, remark, contents
FILES = [
    ("expert01", "二季度铜行情展望.txt", "", "王老师整理，欢迎转发",
     "二季度铜行情展望\n\n供需：国内去库存放缓……\n结论：逢低轻仓做多，止损 67500。\n" * 40),
    ("expert01", "持仓计算表.csv", "vip888", "会员专用，密码见互动区公告",
     "合约,方向,手数,开仓价,止损\nCU1405,多,2,68000,67500\nAL1405,空,1,14200,14350\n"),
    ("expert01", "交易纪律.htm", "", "",
     "<html><body><h1>交易纪律</h1><p>计划你的交易，交易你的计划。</p></body></html>\n"),
    ("customer01", "我的交易日志.txt", "", "三月",
     "3月1日 CU1405 多 2 手 68000，止损 67500。\n3月3日 平仓 68650。\n"),
    ("customer01", "截图说明.ini", "", "",
     "[截图]\n路径=capture\n格式=jpg\n"),
]

db = sqlite3.connect(db_path)
for owner, name, pwd, mark, text in FILES:
    data = text.encode("utf-8")
    save_name = hashlib.md5(data).hexdigest() + os.path.splitext(name)[1]
    folder = os.path.join(root, "ShareFiles", owner)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, save_name), "wb") as f:
        f.write(data)
    db.execute(
        "INSERT INTO srv_sharedfile (OperID, FileName, FileSize, SaveName, FileDate, Pwd, Mark, IsOk)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
        (owner, name, len(data), save_name, "2024-03-08 09:30:00", pwd, mark))
db.commit()
db.close()
